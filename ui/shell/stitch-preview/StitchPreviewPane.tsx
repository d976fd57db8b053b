// The stitch-file view's preview: the visible blocks joined into one plan
// by core, drawn up to the playback position, with the design preview's
// player and transport, the background and fit buttons over the picture, a
// minimisable statistics panel and the view's drawing switches. A new plan
// (any edit of the blocks) shows the whole file again and stops playback.
import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import type { StitchBlock } from '../../engine/operations/files';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import { PreviewTransport, type TransportGlyphs } from '../../panels/PreviewPanel/PreviewTransport';
import { usePlayback } from '../../panels/PreviewPanel/use-playback';
import { DEFAULT_PREVIEW_VIEW, type PreviewView } from '../../preview/plan-segments';
import { jumpTarget } from '../../preview/playback';
import type { PlanOption } from '../../preview/plan-store';
import { useShellContext } from '../../window/shell-context';
import { useDarkStitchBg } from './dark-stitch-bg';
import { StitchPreviewCanvas } from './StitchPreviewCanvas';
import { stitchFocus } from './stitch-focus';
import { stitchStatRows, threadByColor } from './stitch-stats';
import { type BlockOffset, blockAtPlanIndex } from './jump-into-block';
import '../../panels/PreviewPanel/preview-panel.css';
import './stitch-preview.css';

const GLYPHS: TransportGlyphs = { prevJump: '⇤', stepBack: '−', stepFwd: '+', nextJump: '⇥' };

const NO_PLAN: StitchPlan = {
  stitches: [],
  threadOrder: [],
  stopHints: [],
  stats: { stitchCount: 0, jumpCount: 0, trimCount: 0, colorChanges: 0, stops: 0, minX: 0, minY: 0, maxX: 0, maxY: 0, threadMm: 0, estMinutes: 0 },
};

/**
 * The blocks joined by core, after the frame that shows them: joining a
 * large file's blocks takes as long as drawing it, and the stage's first
 * picture should not wait for the preview.
 */
function useJoinedPlan(blocks: readonly StitchBlock[]): StitchPlan {
  const { core } = useShellContext();
  const [plan, setPlan] = useState(NO_PLAN);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPlan(core.blocksToPlan(blocks)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [core, blocks]);
  return plan;
}

export interface StitchPreviewPaneProps {
  readonly blocks: readonly StitchBlock[];
  readonly selected: readonly string[];
  /** A jump landed inside this block, `offset` commands into it. */
  onJumpInto(target: BlockOffset): void;
}

export function StitchPreviewPane({ blocks, selected, onJumpInto }: StitchPreviewPaneProps) {
  const { core } = useShellContext();
  const plan = useJoinedPlan(blocks);
  const focus = useMemo(() => stitchFocus(blocks, selected), [blocks, selected]);
  const player = usePlayback(plan, false);
  // Block starts are asked for only on a jump: sending every block to core on each edit would cost as much as the plan.
  const playback = {
    ...player,
    jump: (direction: -1 | 1) => {
      const target = jumpTarget(plan.stitches, player.state.position, direction);
      player.jump(direction);
      const into = blockAtPlanIndex(blocks, core.blockPlanStarts(blocks), target);
      if (into) onJumpInto(into);
    },
  };
  const [dark, setDark] = useDarkStitchBg();
  const [showJumps, setShowJumps] = useState(false);
  const [showColorChanges, setShowColorChanges] = useState(true);
  const [view, setView] = useState<PreviewView>(DEFAULT_PREVIEW_VIEW);
  const length = plan.stitches.length;
  const fitted = view.zoom === 1 && view.panX === 0 && view.panY === 0;
  // The whole file is what the stage beneath shows, with its tools; the played picture stands over it only before the end.
  const over = player.state.playing || player.state.position < length;
  return (
    <>
      <div className={`stitch-preview-over${over ? ' is-shown' : ''}`} aria-hidden={!over}>
        <StitchPreviewCanvas
          plan={plan}
          position={player.state.position}
          dark={dark}
          showJumps={showJumps}
          showColorChanges={showColorChanges}
          focus={focus}
          view={view}
          onView={setView}
        />
      </div>
      <div className="stitch-preview-buttons">
        <button type="button" className={`btn btn-icon${dark ? ' active' : ''}`} aria-pressed={dark} title={translate('stitch.darkBg')} aria-label={translate('stitch.darkBg')} onClick={() => setDark(!dark)}>
          ◐
        </button>
        <button type="button" className="btn btn-icon" title={translate('preview.zoomFit')} aria-label={translate('preview.zoomFit')} disabled={fitted || !over} onClick={() => setView(DEFAULT_PREVIEW_VIEW)}>
          {/* The fonts these systems ship lack the fit glyph; the other fit buttons show this one too. */}
          ⤢
        </button>
      </div>
      <section className="stitch-preview-pane">
        <PreviewTransport playback={playback} length={length} glyphs={GLYPHS} />
        <StitchPreviewOptions showJumps={showJumps} onShowJumps={setShowJumps} showColorChanges={showColorChanges} onShowColorChanges={setShowColorChanges} />
        <StitchStatsPanel plan={plan} />
      </section>
    </>
  );
}

function StitchStatsPanel({ plan }: { plan: StitchPlan }) {
  const [open, setOpen] = useState(true);
  const rows = useMemo(() => stitchStatRows(plan), [plan]);
  const colors = useMemo(() => threadByColor(plan), [plan]);
  if (!rows) return null;
  const toggle = translate(open ? 'preview.overlay.minimize' : 'preview.overlay.expand');
  return (
    <aside className={`stitch-preview-stats${open ? '' : ' is-minimised'}`}>
      <header>
        <h3>{translate('preview.stats.title')}</h3>
        <button type="button" className="btn btn-icon" title={toggle} aria-label={toggle} aria-expanded={open} onClick={() => setOpen(!open)}>
          {open ? '−' : '+'}
        </button>
      </header>
      {open && (
        <>
          <dl>
            {rows.map((row) => (
              <div key={row.term} className="stitch-preview-stat" title={row.hint}>
                <dt>{row.term}</dt>
                <dd>{row.value}</dd>
              </div>
            ))}
          </dl>
          <h4>{translate('stitch.threadPerColor')}</h4>
          <ul className="stitch-preview-threads">
            {colors.map((c) => (
              <li key={c.key}>
                <span className="swatch" style={{ background: c.hex }} aria-hidden="true" />
                <span className="stitch-preview-thread-name">{c.name}</span>
                <span className="stitch-preview-thread-len">{c.thread}</span>
              </li>
            ))}
          </ul>
        </>
      )}
    </aside>
  );
}

const STORE_OPTIONS: readonly { key: Extract<PlanOption, 'showPoints' | 'showHeat'>; label: MessageKey; hint: MessageKey }[] = [
  { key: 'showPoints', label: 'preview.showPoints', hint: 'preview.showPointsHint' },
  { key: 'showHeat', label: 'preview.showHeat', hint: 'preview.showHeatHint' },
];

interface OptionProps {
  readonly showJumps: boolean;
  readonly showColorChanges: boolean;
  onShowJumps(on: boolean): void;
  onShowColorChanges(on: boolean): void;
}

/** Jumps and colour changes are this view's own; points and density are the plan store's, shared with the design preview. */
function StitchPreviewOptions({ showJumps, showColorChanges, onShowJumps, onShowColorChanges }: OptionProps) {
  const { plans } = useShellContext();
  const state = useStore(plans);
  return (
    <section className="stitch-preview-options">
      <SwitchField label={translate('preview.showJumps')} checked={showJumps} onChange={onShowJumps} />
      <SwitchField label={translate('preview.showColorChanges')} checked={showColorChanges} onChange={onShowColorChanges} />
      {STORE_OPTIONS.map(({ key, label, hint }) => (
        <SwitchField key={key} label={translate(label)} info={translate(hint)} checked={state[key]} onChange={(on) => plans.getState().setOption(key, on)} />
      ))}
    </section>
  );
}
