import { useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import { maxSatinStitchMm } from '../../model/settings/settings-store';
import type { DesignObject } from '../../model/project';
import type { FillParams, FillPattern, FillUnderlay } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import { randomUuid } from '../../host/page-helpers';
import type { ListedFillPattern } from '../../engine/operations/fill';
import { AngleLinesEditor } from './AngleLinesEditor';
import { GradientControls } from './GradientControls';
import type { ModeSectionProps } from './StitchModeSection';
import { DEFAULT_LANE_ANGLE, FALLBACK_SATIN_SPLIT_MM, FILL_FIELDS } from './field-specs';
import { AngleDial, DenseSpacingField, SpecField } from './section-controls';

/** Patterns kept only for designs that already use them. */
const RETIRED_PATTERNS: ReadonlySet<FillPattern> = new Set(['diagonal', 'wave']);
const GUIDED_PATTERNS: ReadonlySet<FillPattern> = new Set(['standard', 'brick', 'diagonal']);
const ANGLE_LINE_PATTERNS: ReadonlySet<FillPattern> = new Set(['standard', 'satin']);
const UNDERLAYS: readonly FillUnderlay[] = ['none', 'centerWalk', 'edgeRun', 'zigzag', 'centerZigzag', 'grid'];

const PATTERN_HINTS: Partial<Record<FillPattern, MessageKey>> = {
  meander: 'fill.meanderHint',
  chevron: 'fill.chevronHint',
  random: 'fill.randomHint',
  lanes: 'fill.laneAngleHint',
  crosshatch: 'fill.crosshatchHint',
  satin: 'fill.satinHint',
};

/** The patterns the select lists for a fill, out of core's list: the retired ones only while the object has them. */
export function listedPatterns(patterns: readonly ListedFillPattern[], current: FillPattern): ListedFillPattern[] {
  return patterns.filter((p) => !RETIRED_PATTERNS.has(p.name) || p.name === current);
}

export function underlayInfo(kind: string, hint: string): string {
  return [translate('underlay.concept'), hint, kind !== 'none' ? translate('underlay.hiddenNote') : ''].filter(Boolean).join(' ');
}

/** The upper bound of the satin-row split: the longest satin stitch of the settings. */
export function satinSplitMax(setting: number): number {
  return setting > 0 ? setting : FALLBACK_SATIN_SPLIT_MM;
}

/** Pattern, angle, spacing, length, guide, angle lines, extras, underlay and gradient of fill objects. */
export function FillSection({ objects, apply, canPatch, onCanvas = true }: ModeSectionProps) {
  const { core, editor } = useShellContext();
  const patterns = useMemo(() => core.fillPatterns(), [core]);
  const compensating = useStore(editor, (s) => s.project.positionCompensation?.enabled === true);
  const [liveAngle, setLiveAngle] = useState<number | null>(null);
  const first = objects[0]!.params as FillParams;
  const pattern = first.pattern ?? 'standard';
  const gradient = objects.some((o) => (o.params as FillParams).gradient !== undefined);
  const single = objects.length === 1;
  const guided = first.guidePathId !== undefined || first.guideCurve !== undefined;
  const hint = PATTERN_HINTS[pattern];
  const maxSplit = satinSplitMax(maxSatinStitchMm());

  return (
    <>
      <FieldRow label={translate('fill.patternLabel')}>
        <select aria-label={translate('fill.patternLabel')} value={pattern} onChange={(event) => apply({ pattern: event.target.value })}>
          {listedPatterns(patterns, pattern).map((p) => (
            <option key={p.name} value={p.name} disabled={gradient && !p.takesGradient}>
              {translate(`fill.pattern.${p.name}` as MessageKey)}
            </option>
          ))}
        </select>
      </FieldRow>
      {gradient && <p className="hint">{translate('fill.gradientPatternsHint')}</p>}
      {hint && <p className="hint">{translate(hint)}</p>}
      {pattern === 'contour' ? (
        <p className="hint">{translate('fill.contourHint')}</p>
      ) : (
        !(guided && single) && (
          <div className="props-angle">
            <SpecField spec={FILL_FIELDS.angle} value={liveAngle ?? first.angleDeg} onCommit={(deg) => apply({ angleDeg: deg })} />
            <AngleDial value={first.angleDeg} onLive={setLiveAngle} onCommit={(deg) => apply({ angleDeg: deg })} />
          </div>
        )
      )}
      <DenseSpacingField spec={FILL_FIELDS.spacing} value={first.spacingMm} onCommit={(mm) => apply({ spacingMm: mm })} />
      {pattern !== 'meander' && (
        <SpecField
          spec={FILL_FIELDS.stitchLength}
          value={first.maxStitchLenMm}
          info={compensating ? translate('position.fillLengthHelp') : undefined}
          onCommit={(mm) => apply({ maxStitchLenMm: mm })}
        />
      )}
      {canPatch && (GUIDED_PATTERNS.has(pattern) || guided) && <GuideRow objects={objects} apply={apply} />}
      {ANGLE_LINE_PATTERNS.has(pattern) && !guided && <AngleLinesEditor objects={objects} apply={apply} drawable={onCanvas} />}
      {pattern === 'lanes' && (
        <SpecField spec={FILL_FIELDS.laneAngle} value={first.patternAngleDeg ?? DEFAULT_LANE_ANGLE} onCommit={(deg) => apply({ patternAngleDeg: deg })} />
      )}
      {pattern === 'satin' && (
        <SpecField spec={FILL_FIELDS.satinSplit} max={maxSplit} value={Math.min(first.satinSplitMm ?? 0, maxSplit)} onCommit={(mm) => apply({ satinSplitMm: mm })} />
      )}
      <SwitchField label={translate('fill.coverThin')} info={translate('fill.coverThinHint')} checked={first.coverThin === true} onChange={(on) => apply({ coverThin: on ? true : undefined })} />
      <SwitchField label={translate('fill.edgeContour')} info={translate('fill.edgeContourHint')} checked={first.edgeContour === true} onChange={(on) => apply({ edgeContour: on })} />
      <FieldRow label={translate('param.underlay')} info={underlayInfo(first.underlay, translate(`underlay.hint.${first.underlay}` as MessageKey))}>
        <select aria-label={translate('param.underlay')} value={first.underlay} onChange={(event) => apply({ underlay: event.target.value })}>
          {UNDERLAYS.map((u) => (
            <option key={u} value={u}>
              {translate(`underlay.${u}` as MessageKey)}
            </option>
          ))}
        </select>
      </FieldRow>
      <GradientControls objects={objects} apply={apply} />
    </>
  );
}

/** The curve the rows follow: picked on the canvas for one object, or removed. */
function GuideRow({ objects, apply }: { objects: readonly DesignObject[]; apply: ModeSectionProps['apply'] }) {
  const { editor, view } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const first = objects[0]!;
  const params = first.params as FillParams;
  const picking = useStore(view, (s) => s.pendingFillGuide === first.id);
  const guided = params.guidePathId !== undefined || params.guideCurve !== undefined;
  const single = objects.length === 1;
  const guide = params.guidePathId ? project.objects.find((o) => o.id === params.guidePathId) : undefined;
  return (
    <>
      <FieldRow label={translate('fillGuide.rowLabel')} info={translate('fillGuide.hint')}>
        <span className="props-button-row">
          <button type="button" className="btn" aria-pressed={picking} disabled={!single} onClick={() => view.getState().setPendingFillGuide(picking ? null : first.id)}>
            {translate(guided ? 'fillGuide.rebind' : 'fillGuide.bind')}
          </button>
          {guided && (
            <button type="button" className="btn" onClick={() => editor.getState().unbindFillGuide(first.id)}>
              {translate('fillGuide.unbind')}
            </button>
          )}
        </span>
      </FieldRow>
      {picking && <p className="hint">{translate('fillGuide.picking')}</p>}
      {!single && <p className="hint">{translate('fillGuide.singleOnly')}</p>}
      {guided && (
        <>
          <FieldRow label={translate('fillGuide.rowsLabel')} info={translate('fillGuide.rowsHint')}>
            <select aria-label={translate('fillGuide.rowsLabel')} value={params.guideMode ?? 'along'} onChange={(event) => apply({ guideMode: event.target.value === 'across' ? 'across' : undefined })}>
              <option value="along">{translate('fillGuide.rows.along')}</option>
              <option value="across">{translate('fillGuide.rows.across')}</option>
            </select>
          </FieldRow>
          <p className="hint">{guide ? translate('fillGuide.bound', { name: guide.name }) : translate('fillGuide.frozen')}</p>
          {guide && <GuideFitWarning outline={first} guide={guide} />}
        </>
      )}
      {single && <GuideFromShape fill={first} />}
    </>
  );
}

/** A guide curve laid along the middle of the shape, added and bound; or why the shape gives none. */
function GuideFromShape({ fill }: { fill: DesignObject }) {
  const { core, editor } = useShellContext();
  const [refusal, setRefusal] = useState<{ path: DesignObject['path']; reason: string } | null>(null);
  const suggest = () => {
    const derived = core.guideCurveFromShape(fill.path);
    if (!derived.ok) return setRefusal({ path: fill.path, reason: derived.reason });
    setRefusal(null);
    const guide: DesignObject = {
      id: randomUuid(),
      name: translate('fillGuide.curveName', { name: fill.name }),
      path: derived.path,
      colorId: fill.colorId,
      params: { mode: 'none' },
      visible: true,
      locked: false,
    };
    editor.getState().addFillGuideCurve(fill.id, guide);
  };
  return (
    <>
      <button type="button" className="btn props-guide-suggest" title={translate('fillGuide.fromShapeHint')} onClick={suggest}>
        {translate('fillGuide.fromShape')}
      </button>
      {refusal?.path === fill.path && <p className="hint props-warning">{translate(`fillGuide.refuse.${refusal.reason}` as MessageKey)}</p>}
    </>
  );
}

/** What keeps the bound guide from leading the rows well, checked against the shape. */
function GuideFitWarning({ outline, guide }: { outline: DesignObject; guide: DesignObject }) {
  const { core } = useShellContext();
  const report = useMemo(() => core.guideFitCheck(outline.path, guide.path), [core, outline.path, guide.path]);
  if (!report) return null;
  let text: string | null = null;
  if (report.kind === 'closed') text = translate('fillGuide.errClosed');
  else if (report.kind === 'tooShort') text = translate('fillGuide.errShort');
  else if (report.kind === 'corner') text = translate('fillGuide.errCorner', { deg: Math.round(report.angleDeg) });
  // The rows reach past the bend's centre only where the area is wider than the bend's radius.
  else if (report.kind === 'tight' && report.radiusMm < report.reachMm) text = translate('fillGuide.errTight', { r: report.radiusMm.toFixed(1), d: report.reachMm.toFixed(1) });
  return text ? <p className="hint props-warning">{text}</p> : null;
}
