import { useMemo } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { objectBounds } from '../../editor/edits/edit';
import { currentSnapshot, requestFootprints } from '../../engine/stitch-job-requests';
import { settingsKeyOf } from '../../engine/stitch-jobs';
import { identityNumber } from '../../engine/identity';
import { formatInteger, formatNumber, translate } from '../../messages/i18n';
import { hoopDisplayName } from '../../model/settings/settings-store';
import { useShellContext } from '../../window/shell-context';
import { PositionCompensationSection } from '../Properties/PositionCompensation';
import { ApplyField } from './ApplyField';
import { ProjectPalettePanel } from '../PalettePanel/PalettePanel';
import {
  type Size,
  hasGlyphs,
  isPatchObject,
  patchBlock,
  patchStops,
  percentScaleFactor,
  sizeOf,
  stitchBounds,
  targetPending,
  targetScaleFactor,
} from './design-facts';
import { type ObjectJobSource, useObjectJob } from '../../controls/use-object-job';
import type { Bounds } from '../../editor/edits/edit';
import './design-panel.css';

export type FootprintSource = ObjectJobSource<Bounds | null>;

const workerFootprints: FootprintSource = (objects) => {
  const snap = currentSnapshot();
  const tag = `design-panel:${identityNumber(objects)}`;
  return { key: settingsKeyOf(snap), job: () => requestFootprints(objects, tag, snap) };
};

const sizeText = (size: Size) => `${formatNumber(size.w, 1)} × ${formatNumber(size.h, 1)} ${translate('common.mm')}`;

/** The design as a whole: its facts, scaling all of it, batching its patches, its colours and position compensation. */
export function DesignPanel({ footprints = workerFootprints }: { footprints?: FootprintSource }) {
  const { core, editor, view, plans, failures } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const multiHoop = useStore(view, (s) => s.multiHoop);
  const plan = useStore(plans, (s) => (s.planTabId === tabId && s.frames.length === 0 ? s.plan : null));

  const visible = useMemo(() => project.objects.filter((o) => o.visible), [project.objects]);
  const pathBox = useMemo(() => objectBounds({ core }, visible), [core, visible]);
  const boxes = useObjectJob(visible, liveCalc, footprints, (error) => failures.getState().reportCalcFailure('footprints', tabId, true, error));
  const stitchBox = stitchBounds(project, plan, boxes, pathBox);
  const pathSize = pathBox ? sizeOf(pathBox) : null;
  const stitchSize = stitchBox ? sizeOf(stitchBox) : null;
  const sizeKnown = stitchBox !== undefined;
  const glyphs = hasGlyphs(project.objects);
  const scaleAll = (factor: number | null) => factor !== null && editor.getState().scaleAll(factor);

  const patches = project.objects.filter((o) => o.visible && isPatchObject(o)).length;
  // Cells count only while re-hooping is on: they block patch batching and position compensation.
  const cells = useMemo(
    () => (multiHoop.enabled ? core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], multiHoop).length : 0),
    [core, project.objects, project.hoop, project.manualHoops, multiHoop],
  );

  return (
    <div className="design-panel">
      <section className="panel-section">
        <h3 className="section-title">{translate('props.designTitle')}</h3>
        <FieldRow label={translate('props.hoop')}>{hoopDisplayName(project.hoop.name)}</FieldRow>
        <FieldRow label={translate('props.size')}>
          <output className="design-size">{visible.length === 0 ? '—' : stitchSize ? sizeText(stitchSize) : sizeKnown ? '—' : '…'}</output>
        </FieldRow>
        <FieldRow label={translate('props.objects')}>{formatInteger(project.objects.length)}</FieldRow>
        {project.objects.length === 0 && <p className="hint">{translate('props.noObjects')}</p>}
      </section>
      <section className="panel-section">
        <h3 className="section-title">{translate('props.scaleAllTitle')}</h3>
        {glyphs && <p className="hint">{translate('fonts.originalSizeGuard')}</p>}
        <ApplyField
          label={translate('props.scalePercent')}
          shown={100}
          min={1}
          max={1000}
          step={10}
          digits={0}
          disabled={glyphs}
          pending={(typed) => typed !== null && typed !== 100}
          onApply={(percent) => scaleAll(percentScaleFactor(percent))}
        />
        {(['w', 'h'] as const).map((axis) => {
          const measured = stitchSize?.[axis] ?? null;
          return (
            <ApplyField
              key={axis}
              label={translate(axis === 'w' ? 'props.targetWidth' : 'props.targetHeight')}
              shown={measured ?? 0}
              min={1}
              max={2000}
              step={10}
              digits={1}
              unit={translate('common.mm')}
              disabled={glyphs || measured === null || pathSize === null}
              pending={(typed) => targetPending(typed, measured)}
              onApply={(target) => scaleAll(targetScaleFactor(target, measured ?? 0, pathSize?.[axis] ?? 0))}
            />
          );
        })}
      </section>
      {patches > 0 && <PatchSection patches={patches} cells={cells} />}
      <ProjectPalettePanel />
      <PositionCompensationSection plan={plan} multiHoop={cells > 1} />
    </div>
  );
}

function PatchSection({ patches, cells }: { patches: number; cells: number }) {
  const { editor } = useShellContext();
  const bundle = useStore(editor, (s) => s.project.bundlePatches === true);
  const tackStops = useStore(editor, (s) => s.project.patchTackStops ?? 'each');
  const blocked = patchBlock(patches, cells);
  const stops = patchStops(patches, tackStops);
  return (
    <section className="panel-section">
      <h3 className="section-title">{translate('patch.sectionTitle')}</h3>
      <SwitchField
        label={translate('patch.bundleLabel', { count: patches })}
        info={translate('patch.bundleHint')}
        checked={bundle && blocked === null}
        disabled={blocked !== null}
        onChange={(on) => editor.getState().setBundlePatches(on)}
      />
      {blocked && <p className="hint">{translate(blocked === 'rehooping' ? 'patch.blockedRehooping' : 'patch.blockedSingle')}</p>}
      {bundle && blocked === null && (
        <>
          <SwitchField
            label={translate('patch.tackStopLabel')}
            info={translate('patch.tackStopHint')}
            checked={tackStops === 'each'}
            onChange={(on) => editor.getState().setPatchTackStops(on ? 'each' : 'once')}
          />
          <p className="hint">{translate('patch.stopSummary', stops)}</p>
        </>
      )}
    </section>
  );
}
