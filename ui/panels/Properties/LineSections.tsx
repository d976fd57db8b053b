import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import { runningDynamicStrength } from '../../model/settings/settings-store';
import type { AppliqueParams, ManualParams, RunningParams } from '../../model/stitch-params';
import type { ModeSectionProps } from './StitchModeSection';
import { APPLIQUE_FIELDS, RUNNING_FIELDS } from './field-specs';
import { SpecField } from './section-controls';

type Route = 'contour' | 'redwork' | 'centerline';
type RunStyle = NonNullable<RunningParams['style']>;

const ROUTES: readonly { value: Route; label: MessageKey }[] = [
  { value: 'contour', label: 'lines.single' },
  { value: 'redwork', label: 'lines.double' },
  { value: 'centerline', label: 'param.runRoute.centerline' },
];
const STYLES: readonly RunStyle[] = ['plain', 'bean', 'hand', 'cross'];
/** Styles listed only while the object already has them. */
const KEPT_STYLES: readonly RunStyle[] = ['rope', 'chain'];

const routeOf = (p: RunningParams): Route => p.route ?? 'contour';
const styleOf = (p: RunningParams): RunStyle => p.style ?? (p.bean ? 'bean' : 'plain');

/** What choosing a route writes: redwork runs plain, without bean or basting. */
export function routeChange(route: Route): Readonly<Record<string, unknown>> {
  const base = { route: route === 'contour' ? undefined : route };
  return route === 'redwork' ? { ...base, style: 'plain', bean: undefined, basting: undefined } : { ...base, redworkGapMm: undefined };
}

/** What choosing a style writes: bean follows the style, basting stays only with plain. */
export function styleChange(style: RunStyle): Readonly<Record<string, unknown>> {
  return { style, bean: style === 'bean' ? true : undefined, ...(style === 'plain' ? {} : { basting: undefined }) };
}

/** The default pattern pitch of a running style. */
export function defaultPitch(style: RunStyle, widthMm: number, stitchLenMm: number): number {
  if (style === 'cross') return 1.6 * widthMm;
  if (style === 'rope') return 0.35;
  if (style === 'chain') return widthMm;
  return Math.max(stitchLenMm, 1.5);
}

/** The route, stitch length, dynamic strength and style of running lines. */
export function RunningSection({ objects, apply }: ModeSectionProps) {
  const params = objects.map((o) => o.params as RunningParams);
  const first = params[0]!;
  const route = routeOf(first);
  const mixed = params.some((p) => routeOf(p) !== route);
  const style = styleOf(first);
  const dynamic = first.dynamicStrength ?? runningDynamicStrength();
  const chooseRoute = (next: Route) => apply((o) => (routeOf(o.params as RunningParams) === next ? {} : routeChange(next)));

  const routeSelect = (
    <FieldRow label={translate('lines.stitching')} info={translate('lines.routingHint')}>
      <select aria-label={translate('lines.stitching')} value={mixed ? '' : route} onChange={(event) => chooseRoute(event.target.value as Route)}>
        {mixed && (
          <option value="" disabled>
            {translate('props.mixed')}
          </option>
        )}
        {ROUTES.map((r) => (
          <option key={r.value} value={r.value}>
            {translate(r.label)}
          </option>
        ))}
      </select>
    </FieldRow>
  );
  if (mixed) {
    return (
      <>
        {routeSelect}
        <p className="hint">{translate('lines.mixedHint')}</p>
      </>
    );
  }
  const lengthAndDynamic = (
    <>
      <SpecField spec={RUNNING_FIELDS.stitchLength} value={first.stitchLenMm} onCommit={(mm) => apply({ stitchLenMm: mm })} />
      <SpecField spec={RUNNING_FIELDS.dynamic} info={translate('param.runningDynamicHint')} value={dynamic} onCommit={(v) => apply({ dynamicStrength: v })} />
    </>
  );
  if (route === 'redwork') {
    return (
      <>
        {routeSelect}
        <p className="hint">{translate('redwork.paramsHint')}</p>
        {lengthAndDynamic}
        <SpecField spec={RUNNING_FIELDS.redworkGap} info={translate('redwork.gapHint')} value={first.redworkGapMm ?? 0} onCommit={(mm) => apply({ redworkGapMm: mm })} />
      </>
    );
  }
  const styles = KEPT_STYLES.includes(style) ? [...STYLES, style] : STYLES;
  const widthSpec = style === 'chain' ? RUNNING_FIELDS.chainWidth : RUNNING_FIELDS.styleWidth;
  const width = first.styleWidthMm ?? (style === 'chain' ? 0.6 : 2);
  const pitchSpec = style === 'rope' ? RUNNING_FIELDS.ropeAdvance : RUNNING_FIELDS.stylePitch;
  return (
    <>
      {routeSelect}
      {lengthAndDynamic}
      <FieldRow label={translate('param.runStyle')} info={translate('param.runStyleHint')}>
        <select aria-label={translate('param.runStyle')} value={style} onChange={(event) => apply(styleChange(event.target.value as RunStyle))}>
          {styles.map((s) => (
            <option key={s} value={s}>
              {translate(`param.runStyle.${s}` as MessageKey)}
            </option>
          ))}
        </select>
      </FieldRow>
      {style === 'hand' && (
        <SpecField spec={RUNNING_FIELDS.handStrength} info={translate('param.handStrengthHint')} value={first.handStrength ?? 0.5} onCommit={(v) => apply({ handStrength: v })} />
      )}
      {(style === 'cross' || style === 'rope' || style === 'chain') && (
        <>
          <SpecField spec={widthSpec} value={width} onCommit={(mm) => apply({ styleWidthMm: mm })} />
          <SpecField
            spec={pitchSpec}
            info={translate(style === 'rope' ? 'param.styleAdvanceHint' : 'param.stylePitchHint')}
            value={first.stylePitchMm ?? defaultPitch(style, width, first.stitchLenMm)}
            onCommit={(mm) => apply({ stylePitchMm: mm })}
          />
        </>
      )}
      <SwitchField
        label={translate('param.basting')}
        info={translate('param.bastingHint')}
        checked={first.basting === true}
        disabled={style !== 'plain'}
        onChange={(on) => apply({ basting: on ? true : undefined })}
      />
    </>
  );
}

const COVERS: readonly { value: AppliqueParams['coverStitch']; label: MessageKey }[] = [
  { value: 'satin', label: 'param.coverSatin' },
  { value: 'running', label: 'param.coverRunning' },
  { value: 'none', label: 'param.coverNone' },
];
const FABRICS = ['tint', 'teddy', 'waffle', 'smooth'] as const;

/** Placement, tack-down and cover of appliqué objects, with the fabric they show. */
export function AppliqueSection({ objects, apply }: ModeSectionProps) {
  const first = objects[0]!.params as AppliqueParams;
  const gaps = first.coverGaps?.length ?? 0;
  return (
    <>
      <SpecField spec={APPLIQUE_FIELDS.placement} value={first.placementStitchLenMm} onCommit={(mm) => apply({ placementStitchLenMm: mm })} />
      <SpecField spec={APPLIQUE_FIELDS.tack} value={first.tackStitchLenMm} onCommit={(mm) => apply({ tackStitchLenMm: mm })} />
      <FieldRow label={translate('param.coverStitch')} info={translate('applique.steps')}>
        <select aria-label={translate('param.coverStitch')} value={first.coverStitch} onChange={(event) => apply({ coverStitch: event.target.value })}>
          {COVERS.map((c) => (
            <option key={c.value} value={c.value}>
              {translate(c.label)}
            </option>
          ))}
        </select>
      </FieldRow>
      {first.coverStitch === 'satin' && (
        <>
          <SpecField spec={APPLIQUE_FIELDS.coverWidth} value={first.coverWidthMm} onCommit={(mm) => apply({ coverWidthMm: mm })} />
          <SpecField spec={APPLIQUE_FIELDS.coverSpacing} value={first.coverSpacingMm} onCommit={(mm) => apply({ coverSpacingMm: mm })} />
        </>
      )}
      {first.coverStitch === 'running' && (
        <>
          <SpecField spec={APPLIQUE_FIELDS.coverRunLength} value={first.coverRunStitchLenMm} onCommit={(mm) => apply({ coverRunStitchLenMm: mm })} />
          <SwitchField label={translate('param.bean')} checked={first.coverRunBean} onChange={(on) => apply({ coverRunBean: on })} />
        </>
      )}
      <FieldRow label={translate('param.fabric')}>
        <input type="color" aria-label={translate('param.fabric')} value={first.fabricHex} onChange={(event) => apply({ fabricHex: event.target.value })} />
      </FieldRow>
      <FieldRow label={translate('param.fabricTexture')}>
        <select aria-label={translate('param.fabricTexture')} value={first.fabric ?? 'tint'} onChange={(event) => apply({ fabric: event.target.value === 'tint' ? undefined : event.target.value })}>
          {FABRICS.map((f) => (
            <option key={f} value={f}>
              {translate(`fabric.${f}` as MessageKey)}
            </option>
          ))}
        </select>
      </FieldRow>
      <SwitchField label={translate('patch.isPatchLabel')} info={translate('patch.isPatchHint')} checked={first.isPatch === true} onChange={(on) => apply({ isPatch: on ? true : undefined })} />
      {first.coverStitch !== 'none' && (
        <FieldRow label={gaps > 0 ? translate('applique.coverGaps', { n: gaps }) : translate('applique.coverGapsNone')} info={translate('applique.coverGapsHint')}>
          <span />
        </FieldRow>
      )}
    </>
  );
}

/** Needle points placed by hand: how many there are, and the tie and split switches. */
export function ManualSection({ objects, apply }: ModeSectionProps) {
  const first = objects[0]!.params as ManualParams;
  const knots = objects.reduce((n, o) => n + o.path.subpaths.reduce((m, s) => m + s.anchors.length, 0), 0);
  return (
    <>
      <p className="hint">{translate('manual.hint')}</p>
      <FieldRow label={translate('manual.knots')}>
        <span>{knots}</span>
      </FieldRow>
      <SwitchField label={translate('manual.tie')} info={translate('manual.tieHint')} checked={first.tie !== false} onChange={(on) => apply({ tie: on ? undefined : false })} />
      <SwitchField label={translate('manual.splitLong')} info={translate('manual.splitLongHint')} checked={first.splitLong !== false} onChange={(on) => apply({ splitLong: on ? undefined : false })} />
    </>
  );
}
