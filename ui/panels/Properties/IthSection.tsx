import { ithExpansion } from '../../canvas/ith/ith-issues';
import { useMemo } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { type MessageKey, translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import type { IthEnvelope, IthOpening, IthParams } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import { useIthConstruction } from '../../canvas/ith/ith-construction';
import { ObjectThumbnail } from '../ObjectList/ObjectThumbnail';
import type { ModeSectionProps } from './StitchModeSection';
import { ITH_FIELDS } from './field-specs';
import { ithKindChange } from './panel-edits';
import { SpecField } from './section-controls';

/** The project types the panel can set up; any other kind is shown but not offered. */
export const ITH_KINDS = ['turn-flat', 'turn-filled', 'raw-edge', 'envelope'] as const;
/** An opening stays this far from covering its whole ring. */
const OPENING_MARGIN_MM = 0.1;

/** An opening's place as the field shows it: whole percent, where 100 is the start again. */
export function openingPercent(position: number): number {
  return Math.round(position * 100) % 100;
}

/** The opening added when there is none to derive: late on the first ring, a quarter of it long at most 30 mm. */
export function fallbackOpening(ringLengthMm: number): IthOpening {
  return { ring: 0, position: 0.625, lengthMm: Math.min(30, ringLengthMm / 4), purpose: 'turn' };
}

/** The length around a closed ring of points. */
export function ringLength(points: readonly { x: number; y: number }[]): number {
  let length = 0;
  points.forEach((p, i) => {
    const q = points[(i + 1) % points.length]!;
    length += Math.hypot(q.x - p.x, q.y - p.y);
  });
  return length;
}

/** The in-the-hoop project of one object: its type, the joining seam, the openings, the motifs and the workflow check. */
export function IthSection({ objects, apply }: ModeSectionProps) {
  const { core, editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const object = objects[0]!;
  const params = object.params as IthParams;
  const known = (ITH_KINDS as readonly string[]).includes(params.kind);
  const ringLengths = useMemo(
    () => core.flattenPath(object.path, 0.2).map((line) => ringLength(line.points)),
    [core, object.path],
  );
  const expansion = ithExpansion(core, project);
  const motifIds = new Set(expansion ? Object.entries(expansion.owners).filter(([, owner]) => owner === object.id).map(([id]) => id) : []);
  const motifs = motifIds.size;
  const motifObjects = project.objects.filter((o) => motifIds.has(o.id));
  const issue = expansion?.issues.find((i) => i.objectId === object.id);
  // The same worker answers the canvas shows, kept per path and key.
  const built = useIthConstruction(object.path, params, known);

  const kindSelect = (
    <FieldRow label={translate('ith.kind')} info={translate('ith.help.kind')}>
      <select aria-label={translate('ith.kind')} value={params.kind} onChange={(event) => apply(ithKindChange(core, object, event.target.value as IthParams['kind']))}>
        {!known && (
          <option value={params.kind} disabled>
            {translate(`ith.kind.${params.kind}` as MessageKey)}
          </option>
        )}
        {ITH_KINDS.map((kind) => (
          <option key={kind} value={kind} disabled={!known}>
            {translate(`ith.kind.${kind}` as MessageKey)}
          </option>
        ))}
      </select>
    </FieldRow>
  );
  if (!known) {
    return (
      <>
        {kindSelect}
        <p className="hint props-error" role="alert">
          {translate('ith.error.unavailable')}
        </p>
      </>
    );
  }
  const setOpenings = (openings: readonly IthOpening[]) => apply({ openings });
  const addOpening = () => setOpenings([...params.openings, core.autoOpening(object.path)[0] ?? fallbackOpening(ringLengths[0] ?? 0)]);
  const smooth = () => {
    const path = core.smoothPath(object.path);
    if (path) editor.getState().setObjectPath(object.id, path);
  };
  const changeOpening = (index: number, patch: Partial<IthOpening>) => setOpenings(params.openings.map((o, i) => (i === index ? { ...o, ...patch } : o)));

  return (
    <>
      {kindSelect}
      <span className="props-subhead">{translate('ith.seam')}</span>
      <p className="hint">{translate('ith.help.effects')}</p>
      <SpecField spec={ITH_FIELDS.stitchLength} info={translate('ith.help.stitchLen')} value={params.stitchLenMm} onCommit={(mm) => apply({ stitchLenMm: mm })} />
      <FieldRow label={translate('ith.passes')} info={translate('ith.help.passes')}>
        <select aria-label={translate('ith.passes')} value={params.passes} onChange={(event) => apply({ passes: Number(event.target.value) })}>
          <option value={1}>{translate('ith.passes.one')}</option>
          <option value={2}>{translate('ith.passes.two')}</option>
        </select>
      </FieldRow>
      <SpecField spec={ITH_FIELDS.frontSeamOffset} info={translate('ith.help.frontSeamOffset')} value={params.frontSeamOffsetMm} onCommit={(mm) => apply({ frontSeamOffsetMm: mm })} />
      <SpecField spec={ITH_FIELDS.allowance} info={translate('ith.help.allowance')} value={params.allowanceMm} onCommit={(mm) => apply({ allowanceMm: mm })} />
      {built.seam?.error && !built.pending.has('seam') && (
        <p className="hint props-error" role="alert">
          {translate(built.seam.error as MessageKey)}
        </p>
      )}
      {built.cut?.error && !built.pending.has('cut') ? (
        <>
          <p className="hint props-error" role="alert">
            {translate('ith.cut.invalid')}
          </p>
          <button type="button" className="btn" disabled={object.locked} onClick={smooth}>
            {translate('ith.cut.smooth')}
          </button>
        </>
      ) : (
        <p className="hint">{translate(params.kind === 'envelope' ? 'ith.cut.envelope' : 'ith.cut.hint')}</p>
      )}
      {params.kind === 'envelope' ? (
        <>
          <EnvelopeFields object={object} envelope={params.envelope} apply={apply} />
          {built.folds?.invalid && !built.pending.has('folds') && (
            <p className="hint props-error" role="alert">
              {translate('ith.error.envelope')}
            </p>
          )}
        </>
      ) : (
        <>
          <span className="props-subhead">{translate('ith.openings')}</span>
          {params.openings.length === 0 && params.kind !== 'raw-edge' && <p className="hint">{translate('ith.noOpening')}</p>}
          {params.openings.map((opening, i) => {
            const ring = ringLengths[opening.ring] ?? 0;
            return (
              <div key={i} className="props-opening">
                <SpecField
                  spec={ITH_FIELDS.openingPosition}
                  info={translate('ith.help.opening.position')}
                  value={openingPercent(opening.position)}
                  onCommit={(pct) => changeOpening(i, { position: (pct % 100) / 100 })}
                />
                <SpecField
                  spec={ITH_FIELDS.openingLength}
                  info={translate('ith.help.opening.length')}
                  max={Math.max(ITH_FIELDS.openingLength.min, ring - OPENING_MARGIN_MM)}
                  value={opening.lengthMm}
                  onCommit={(mm) => changeOpening(i, { lengthMm: mm })}
                />
                <button type="button" className="btn" onClick={() => setOpenings(params.openings.filter((_, j) => j !== i))}>
                  {translate('ith.opening.remove')}
                </button>
              </div>
            );
          })}
          <button type="button" className="btn" disabled={ringLengths.length === 0} onClick={addOpening}>
            {translate('ith.opening.add')}
          </button>
          <p className="hint">{translate('ith.opening.hint')}</p>
        </>
      )}
      <span className="props-subhead">{translate('ith.motifs')}</span>
      <p className="hint">{translate('ith.motifs.automatic')}</p>
      {motifObjects.length > 0 && (
        <div className="props-motifs" aria-hidden="true">
          {motifObjects.map((o) => (
            <ObjectThumbnail key={o.id} objects={[o]} />
          ))}
        </div>
      )}
      <p className="hint">{motifs === 0 ? translate('ith.motifs.empty') : motifs === 1 ? translate('ith.motifs.one') : translate('ith.motifs.count', { n: motifs })}</p>
      {issue && (
        <p className="hint props-error" role="alert">
          {translate(issue.messageKey as MessageKey) || translate('ith.error.workflow')}
        </p>
      )}
    </>
  );
}

/** The split line's place and direction, and the overlap and hem of an envelope's back panels. */
function EnvelopeFields({ object, envelope, apply }: { object: DesignObject; envelope: IthEnvelope | undefined; apply: ModeSectionProps['apply'] }) {
  const { core } = useShellContext();
  const split = useMemo(() => core.envelopeSplitFields(object.path, envelope), [core, object.path, envelope]);
  const used = split.envelope;
  const move = (positionPct: number | null, angleDeg: number | null) => apply({ envelope: core.withEnvelopeSplit(object.path, envelope, positionPct, angleDeg) });
  return (
    <>
      <span className="props-subhead">{translate('ith.kind.envelope')}</span>
      <SpecField spec={ITH_FIELDS.envelopePosition} info={translate('ith.help.envelope.position')} value={Math.round(split.positionPct)} onCommit={(pct) => move(pct, null)} />
      <SpecField spec={ITH_FIELDS.envelopeAngle} info={translate('ith.help.envelope.angle')} value={Math.round(split.angleDeg)} onCommit={(deg) => move(null, deg)} />
      <SpecField spec={ITH_FIELDS.envelopeOverlap} info={translate('ith.help.envelope.overlap')} value={used.overlapMm} onCommit={(mm) => apply({ envelope: { ...used, overlapMm: mm } })} />
      <SpecField spec={ITH_FIELDS.envelopeHem} info={translate('ith.help.envelope.hem')} value={used.hemMm} onCommit={(mm) => apply({ envelope: { ...used, hemMm: mm } })} />
      <p className="hint">{translate('ith.envelope.hint')}</p>
    </>
  );
}
