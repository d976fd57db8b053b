import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { ithIssueChip, useIthIssues } from '../canvas/ith/ith-issues';
import type { Core } from '../engine/core';
import { objectBounds } from '../editor/edits/edit';
import { currentSnapshot, requestCounts } from '../engine/stitch-job-requests';
import { settingsKeyOf } from '../engine/stitch-jobs';
import { identityNumber } from '../engine/identity';
import { formatInteger, translate } from '../messages/i18n';
import type { DesignObject } from '../model/project';
import { useShellContext } from '../window/shell-context';
import { exceedsHoop, objectCountText, sizeText, stitchCountText } from './status';
import { StitchStatusBar } from './StitchStatusBar';
import { type ObjectJobSource, useObjectJob } from '../controls/use-object-job';

export type CountSource = ObjectJobSource<number>;

const NO_OBJECTS: readonly DesignObject[] = [];

const workerCounts: CountSource = (objects) => {
  const snap = currentSnapshot();
  return { key: settingsKeyOf(snap), job: () => requestCounts(objects, `status:${identityNumber(objects)}`, snap) };
};

type StatusCore = Pick<Core, 'pathBoxes' | 'multiHoopCells' | 'countObjectsOutsideHoops' | 'expandIthProject'>;

/** The bar along the bottom of the window, of the design tab or of the stitch-file tab in front. */
export function StatusBar(props: { core: StatusCore; counts?: CountSource }) {
  const { stitchFiles } = useShellContext();
  const stitchTab = useStore(stitchFiles, (s) => s.activeId !== null);
  return stitchTab ? <StitchStatusBar /> : <DesignStatusBar {...props} />;
}

/**
 * The design tab's bar. The whole design's stitch count is
 * the compiled plan's, ties and travel included, the count the preview and
 * the exported files show; a selection's, and a design over several hoop
 * positions, come from the worker's count job. Until a count has arrived the
 * bar shows "…".
 */
function DesignStatusBar({ core, counts: countSource = workerCounts }: { core: StatusCore; counts?: CountSource }) {
  const { editor, view, plans, failures } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const selection = useStore(editor, (s) => s.selection);
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const stitchView = useStore(view, (s) => s.stitchView);
  const ithChip = ithIssueChip(useIthIssues(core, project));
  const revealIssue = (objectId: string) => {
    editor.getState().setSelection([objectId]);
    failures.getState().requestReveal(tabId, objectId);
  };
  const multiHoop = useStore(view, (s) => s.multiHoop);
  // The plan of this very design, not of an edit before it.
  const plannedCount = useStore(plans, (s) =>
    s.planTabId === tabId && s.planProject === project && s.frames.length === 0 ? s.plan?.stats.stitchCount : undefined,
  );
  const planFailed = useStore(plans, (s) => s.error);
  // The count is the plan's, so the plan is kept compiled while the bar shows.
  useEffect(() => plans.getState().arm(), [plans]);
  const visible = useMemo(() => project.objects.filter((o) => o.visible), [project.objects]);
  const selected = useMemo(() => project.objects.filter((o) => selection.includes(o.id)), [project.objects, selection]);
  const designBox = useMemo(() => objectBounds({ core }, visible), [core, visible]);
  const selectionBox = useMemo(() => (selected.length === 0 ? null : objectBounds({ core }, selected)), [core, selected]);
  // Over several hoop positions the hoop's size no longer limits the design; objects no position holds do.
  const cells = useMemo(
    () => (multiHoop.enabled ? core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], multiHoop) : []),
    [core, project.objects, project.hoop, project.manualHoops, multiHoop],
  );
  const split = cells.length >= 2;
  const willCut = useMemo(() => (split ? core.countObjectsOutsideHoops(project.objects, cells) : 0), [core, split, project.objects, cells]);
  const tooLarge = !split && exceedsHoop(designBox, project.hoop);
  // Over several hoop positions the plan holds one position only; with compensation it is the only count there is.
  const planned = selected.length === 0 && (project.positionCompensation?.enabled === true || !split);
  const counted = planned ? NO_OBJECTS : selected.length > 0 ? selected : visible;
  const [failedFor, setFailedFor] = useState<readonly DesignObject[] | null>(null);
  const counts = useObjectJob(counted, liveCalc, countSource, (error) => {
    setFailedFor(counted);
    failures.getState().reportCalcFailure('counts', tabId, true, error);
  });
  const stitches = planned
    ? planFailed ? '—' : plannedCount === undefined ? '…' : formatInteger(plannedCount)
    : stitchCountText(counts, failedFor === counted);

  return (
    <footer className="statusbar">
      <span className="status-item">
        <span className="status-label">{translate('status.selection')}</span> {selected.length === 0 ? '—' : sizeText(selectionBox)}
      </span>
      <span className="status-item" title={translate(selected.length > 0 ? 'status.selectionStitches' : 'status.visibleStitches')}>
        <span className="status-label">{translate('status.stitches')}</span> {stitches}
      </span>
      <span className="status-item">
        <span className="status-label">{translate('status.design')}</span> {sizeText(designBox)} · {objectCountText(project.objects.length)}
      </span>
      {project.positionCompensation?.enabled === true && !(stitchView && liveCalc) && (
        <span className="status-item status-note" role="status" title={translate('position.statusHidden')}>
          {translate('position.statusHidden')}
        </span>
      )}
      {ithChip && (
        <button type="button" className="status-chip status-warn status-ith" title={ithChip.title} onClick={() => revealIssue(ithChip.objectId)}>
          {ithChip.text}
        </button>
      )}
      {tooLarge && (
        <span className="status-chip status-warn" title={translate('status.tooLargeHint')}>
          {translate('status.tooLarge')}
        </span>
      )}
      {willCut > 0 && (
        <span className="status-chip status-warn" title={translate('props.multiHoopOversized', { n: formatInteger(willCut) })}>
          {translate('status.willCut', { n: formatInteger(willCut) })}
        </span>
      )}
    </footer>
  );
}
