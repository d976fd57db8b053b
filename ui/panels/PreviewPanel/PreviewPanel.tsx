import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { FailurePanel } from '../../canvas/FailurePanel';
import { translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import { frameIdxOf } from '../../preview/plan-store';
import { useShellContext } from '../../window/shell-context';
import { PreviewCanvas } from './PreviewCanvas';
import { PreviewColors, PreviewStats } from './PreviewStats';
import { PreviewOptions, PreviewTransport, StopNoticeView } from './PreviewTransport';
import { usePlayback } from './use-playback';
import './preview-panel.css';

/** The compile notice shows only after this long, so quick compiles do not flicker. */
const COMPILING_SHOWN_AFTER_MS = 500;

function useCompilingShown(compiling: boolean): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (!compiling) return setShown(false);
    const timer = setTimeout(() => setShown(true), COMPILING_SHOWN_AFTER_MS);
    return () => clearTimeout(timer);
  }, [compiling]);
  return shown;
}

/** The state of the active design's plan: paused, compiling, failed or empty. Shown, it arms the plan store. */
export function PreviewNotices() {
  const { editor, view, plans, failures } = useShellContext();
  useEffect(() => plans.getState().arm(), [plans]);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const compiling = useCompilingShown(useStore(plans, (s) => s.compiling));
  const error = useStore(plans, (s) => s.error);
  const empty = useStore(plans, (s) => s.planTabId === tabId && s.plan !== null && s.plan.stitches.length === 0);
  return (
    <>
      {!liveCalc && <p className="hint">{translate('preview.calcPaused')}</p>}
      {liveCalc && compiling && (
        <p className="hint" role="status">
          {translate('preview.compiling')}
        </p>
      )}
      {liveCalc && error && <FailurePanel editor={editor} failures={failures} />}
      {liveCalc && empty && <p className="hint">{translate('preview.empty')}</p>}
    </>
  );
}

/**
 * The stitch-out of the active design, played with transport, options,
 * statistics and its colours. The plan comes from the plan store, which
 * the notices arm.
 */
export function PreviewPanel() {
  const { editor, view, plans } = useShellContext();
  const tabId = useStore(editor, (s) => s.activeTabId);
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const plan = useStore(plans, (s) => (s.planTabId === tabId ? s.plan : null));
  return (
    <div className="preview-panel">
      <PreviewNotices />
      <FrameChooser tabId={tabId} />
      <PreviewBody plan={liveCalc ? plan : null} tabId={tabId} liveCalc={liveCalc} />
    </div>
  );
}

/** The transport and the canvas stand even without a plan, disabled, so the panel does not jump when one arrives. */
function PreviewBody({ plan, tabId, liveCalc }: { plan: StitchPlan | null; tabId: string; liveCalc: boolean }) {
  const { editor, plans } = useShellContext();
  const projectHoop = useStore(editor, (s) => s.project.hoop);
  const cell = useStore(plans, (s) => s.frames[frameIdxOf(s, tabId)]?.cell ?? null);
  const hoop = useMemo(() => (cell ? { widthMm: cell.w, heightMm: cell.h } : projectHoop), [cell, projectHoop]);
  const playback = usePlayback(plan, !liveCalc);
  const length = plan?.stitches.length ?? 0;
  return (
    <>
      <div className="preview-picture">
        {plan && length > 0 ? (
          <PreviewCanvas plan={plan} hoop={hoop} position={playback.state.position} tabId={tabId} liveCalc={liveCalc} />
        ) : (
          <div className="preview-stage preview-stage-empty canvas-wrap" />
        )}
        {playback.nextThread && (
          <p className="preview-color-toast" role="status">
            {translate('preview.colorChangedTo', { name: playback.nextThread })}
          </p>
        )}
      </div>
      {playback.stop && <StopNoticeView notice={playback.stop} onResume={playback.resume} />}
      <PreviewTransport playback={playback} length={length} />
      <PreviewOptions />
      {plan && length > 0 && (
        <>
          <PreviewStats plan={plan} />
          <PreviewColors plan={plan} position={playback.state.position} />
        </>
      )}
    </>
  );
}

/** The hoop positions of a layout over several hoops: the preview shows one at a time. */
function FrameChooser({ tabId }: { tabId: string }) {
  const { plans } = useShellContext();
  const count = useStore(plans, (s) => s.frames.length);
  const index = useStore(plans, (s) => frameIdxOf(s, tabId));
  if (count < 2) return null;
  const go = (by: -1 | 1) => plans.getState().setFrameIdx(tabId, (i) => Math.max(0, Math.min(count - 1, i + by)));
  return (
    <div className="preview-frames" title={translate('preview.frameHint')}>
      <button type="button" className="btn btn-icon" aria-label={translate('preview.framePrev')} title={translate('preview.framePrev')} disabled={index === 0} onClick={() => go(-1)}>
        ‹
      </button>
      <span>{translate('preview.frameLabel', { k: index + 1, n: count })}</span>
      <button type="button" className="btn btn-icon" aria-label={translate('preview.frameNext')} title={translate('preview.frameNext')} disabled={index >= count - 1} onClick={() => go(1)}>
        ›
      </button>
    </div>
  );
}
