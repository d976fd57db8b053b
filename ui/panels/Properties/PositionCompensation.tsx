import { useStore } from 'zustand';
import type { StoreApi } from 'zustand/vanilla';
import { FieldRow } from '../../controls/FieldRow';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { SwitchField } from '../../controls/Switch';
import { formatFieldNumber } from '../../controls/number-text';
import { translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import type { PositionCompensation, Project } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import { POSITION_FIELDS } from './field-specs';
import { SpecField } from './section-controls';

export const DEFAULT_POSITION_COMPENSATION: PositionCompensation = { enabled: false, modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 };

interface ObjectShift {
  readonly objectId: string;
  readonly maxShiftMm: number;
}

/** The largest shift the plan's compensation report gives any of the objects; null when it lists none of them. */
export function measuredShift(plan: StitchPlan | null, ids?: ReadonlySet<string>): number | null {
  const objects = (plan?.positionCompensation as { objects?: readonly ObjectShift[] } | undefined)?.objects;
  if (!Array.isArray(objects)) return null;
  const listed = objects.filter((o) => typeof o.maxShiftMm === 'number' && (!ids || ids.has(o.objectId)));
  return listed.length === 0 ? null : Math.max(...listed.map((o) => o.maxShiftMm));
}

/** Whether a visible object is one that compensation leaves alone. */
const skipsManufacturing = (project: Project) => project.objects.some((o) => o.visible && (o.params.mode === 'ith' || o.params.mode === 'applique'));

/** The design's position compensation: on or off, its three figures and the comparison on the canvas. */
export function PositionCompensationSection({ plan = null, multiHoop }: { plan?: StitchPlan | null; multiHoop: boolean }) {
  const { editor, comparison } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const comparing = useStore(comparison, (s) => s.enabled);
  const open = useSectionOpen('position');
  const setting = project.positionCompensation ?? DEFAULT_POSITION_COMPENSATION;
  const set = (patch: Partial<PositionCompensation>) => editor.getState().setPositionCompensation(patch);
  const measured = measuredShift(plan);
  return (
    <section className="panel-section props-position">
      <SectionHeading id="position">{translate('position.title')}</SectionHeading>
      {open && (
        <>
          <SwitchField
            label={translate('position.enabled')}
            info={translate('position.help')}
            checked={setting.enabled}
            // A layout over several hoops cannot be compensated; one already on may still be switched off.
            disabled={multiHoop && !setting.enabled}
            onChange={(on) => set({ enabled: on })}
          />
          {multiHoop && <p className="hint props-warning">{translate('position.error.multihoop')}</p>}
          {setting.enabled && (
            <>
              {skipsManufacturing(project) && <p className="hint">{translate('position.skippedManufacturing')}</p>}
              <SpecField spec={POSITION_FIELDS.strength} info={translate('position.strengthHelp')} value={setting.strengthPct} onCommit={(v) => set({ strengthPct: v })} />
              <SpecField spec={POSITION_FIELDS.range} info={translate('position.rangeHelp')} value={setting.rangeMm} onCommit={(v) => set({ rangeMm: v })} />
              <SpecField spec={POSITION_FIELDS.limit} info={translate('position.limitHelp')} value={setting.maxShiftMm} onCommit={(v) => set({ maxShiftMm: v })} />
              <SwitchField label={translate('position.compare')} info={translate('position.compareHelp')} checked={comparing} onChange={(on) => comparison.getState().set(on)} />
              <p className="hint">{translate('position.experimental')}</p>
              {measured !== null && <p className="hint">{translate('position.measured', { mm: formatFieldNumber(measured, 2) })}</p>}
            </>
          )}
        </>
      )}
    </section>
  );
}

/** How far compensation moved the given objects in the current plan; nothing when the plan does not list them. */
export function PositionObjectInfo({ ids, plans }: { ids: readonly string[]; plans?: StoreApi<{ plan: StitchPlan | null }> }) {
  if (!plans) return null;
  return <PlannedShift ids={ids} plans={plans} />;
}

function PlannedShift({ ids, plans }: { ids: readonly string[]; plans: StoreApi<{ plan: StitchPlan | null }> }) {
  const plan = useStore(plans, (s) => s.plan);
  const shift = measuredShift(plan, new Set(ids));
  if (shift === null) return null;
  return (
    <section className="panel-section">
      <FieldRow label={translate('position.title')} info={translate('position.objectHelp')}>
        <span>{translate('position.measured', { mm: formatFieldNumber(shift, 2) })}</span>
      </FieldRow>
    </section>
  );
}
