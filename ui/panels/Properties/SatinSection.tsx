import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import { maxSatinStitchMm } from '../../model/settings/settings-store';
import type { DesignObject } from '../../model/project';
import type { SatinParams, SatinUnderlay, WidthProfilePoint } from '../../model/stitch-params';
import { useShellContext } from '../../shell/shell-context';
import { underlayInfo } from './FillSection';
import type { ModeSectionProps } from './StitchModeSection';
import { NARROW_SATIN_MM, SATIN_FIELDS } from './field-specs';
import type { ParamsChange } from './panel-edits';
import { DenseSpacingField, SpecField } from './section-controls';

const STYLES = ['auto', 'centerline', 'contour'] as const;
const CAPS = ['none', 'auto', 'both', 'start', 'end'] as const;
const UNDERLAYS: readonly SatinUnderlay[] = ['none', 'centerWalk', 'zigzag', 'centerZigzag'];
const MAX_WIDTH_MM = 8;

type Clamp = (widthMm: number) => number;

/**
 * A satin change as it is written: widths clamped to 1 … 8 mm, and a new
 * width carried over to the branch profiles of a joined centre line.
 */
export function normaliseSatin(params: SatinParams, change: ParamsChange, clamp: Clamp): ParamsChange {
  const out: Record<string, unknown> = { ...change };
  if (typeof out.widthMm === 'number') {
    const width = clamp(out.widthMm);
    out.widthMm = width;
    const old = params.widthMm;
    if (params.subpathWidthProfiles && old > 0 && width !== old) {
      out.subpathWidthProfiles = params.subpathWidthProfiles.map((profile) =>
        profile.map((p) => ({ position: p.position, widthMm: Math.min(MAX_WIDTH_MM, (p.widthMm * width) / old) })),
      );
    }
  }
  if (Array.isArray(out.widthProfile)) {
    out.widthProfile = (out.widthProfile as WidthProfilePoint[]).map((p) => ({ position: p.position, widthMm: clamp(p.widthMm) }));
  }
  return out;
}

/** What the foam switch writes: dense, 4 … 7 mm wide, without underlay. */
export function foamChange(params: SatinParams, on: boolean): ParamsChange {
  if (!on) return { foam: undefined };
  return { foam: true, spacingMm: Math.min(params.spacingMm, 0.15), widthMm: Math.min(7, Math.max(4, params.widthMm)), underlay: 'none' };
}

/** Whether a width profile can apply: every object a centre line or made only of open lines. */
export function profileApplies(objects: readonly DesignObject[]): boolean {
  return objects.every((o) => {
    const subpaths = o.path.subpaths;
    if (subpaths.length === 0) return false;
    return (o.params as SatinParams).pathRole === 'centerline' || subpaths.every((s) => !s.closed);
  });
}

/** The three equal points a new width profile starts with. */
export function startProfile(widthMm: number): WidthProfilePoint[] {
  return [0, 0.5, 1].map((position) => ({ position, widthMm }));
}

/** Style, ends, tilt, foam, width, profile, stitch length, spacing and underlay of satin objects. */
export function SatinSection({ objects, apply }: ModeSectionProps) {
  const { core } = useShellContext();
  const first = objects[0]!.params as SatinParams;
  const foam = first.foam === true;
  const resolved = objects.map((o) => core.resolveSatinStyle(o.path, (o.params as SatinParams).style ?? 'auto'));
  const anyContour = resolved.includes('contour');
  const ambiguous = objects.some((o, i) => resolved[i] === 'contour' && o.path.subpaths.length >= 2);
  const ringBands = objects.every((o, i) => resolved[i] === 'rails' && o.path.subpaths.filter((s) => s.closed).length > 1);
  const applies = !foam && profileApplies(objects);
  const profile = first.widthProfile;
  const profiled = applies && profile !== undefined;
  const write = (change: ParamsChange) => apply((o) => normaliseSatin(o.params as SatinParams, change, core.clampSatinWidth));
  const tilt = first.tiltDeg ?? 0;
  const minWidth = profiled ? Math.min(...profile.map((p) => p.widthMm)) : first.widthMm;
  const satinHint = first.underlay === 'zigzag' || first.underlay === 'centerZigzag';
  const underlayText = underlayInfo(first.underlay, translate(`underlay.${satinHint ? 'satinHint' : 'hint'}.${first.underlay}` as MessageKey));

  return (
    <>
      {!foam && (
        <FieldRow label={translate('satin.styleLabel')}>
          <select aria-label={translate('satin.styleLabel')} value={first.style ?? 'auto'} onChange={(event) => write({ style: event.target.value })}>
            {STYLES.map((s) => (
              <option key={s} value={s}>
                {translate(`satin.style.${s}` as MessageKey)}
              </option>
            ))}
          </select>
        </FieldRow>
      )}
      {!foam && anyContour && tilt === 0 && (
        <FieldRow label={translate('satin.capLabel')} info={translate('satin.capHint')}>
          <select aria-label={translate('satin.capLabel')} value={first.cap ?? 'none'} onChange={(event) => write({ cap: event.target.value })}>
            {CAPS.map((c) => (
              <option key={c} value={c}>
                {translate(`satin.cap.${c}` as MessageKey)}
              </option>
            ))}
          </select>
        </FieldRow>
      )}
      {!foam && anyContour && <SpecField spec={SATIN_FIELDS.tilt} info={translate('satin.tiltHint')} value={tilt} onCommit={(deg) => write({ tiltDeg: deg })} />}
      <SwitchField label={translate('satin.foam')} info={translate('satin.foamHint')} checked={foam} onChange={(on) => apply((o) => foamChange(o.params as SatinParams, on))} />
      {!foam && !anyContour && <p className="hint">{translate(ringBands ? 'satin.bandActive' : 'satin.centerlineActive')}</p>}
      {(anyContour || foam) && (
        <>
          {!foam && ambiguous && <p className="hint">{translate('satin.bandAmbiguous')}</p>}
          {!profiled && <SpecField spec={foam ? SATIN_FIELDS.foamWidth : SATIN_FIELDS.width} value={first.widthMm} onCommit={(mm) => write({ widthMm: mm })} />}
        </>
      )}
      {applies && (
        <SwitchField
          label={translate('satinProfile.title')}
          info={translate('satinProfile.info')}
          checked={profiled}
          onChange={(on) => write(on ? { style: 'contour', widthProfile: startProfile(core.clampSatinWidth(first.widthMm)) } : { widthProfile: undefined })}
        />
      )}
      <p className="hint props-warning" style={{ visibility: minWidth < NARROW_SATIN_MM ? 'visible' : 'hidden' }}>
        {translate('satinProfile.narrowWarning')}
      </p>
      <SpecField
        spec={SATIN_FIELDS.maxStitch}
        info={translate('param.satinMaxStitchHint')}
        value={first.maxStitchLenMm ?? maxSatinStitchMm()}
        onCommit={(mm) => write({ maxStitchLenMm: mm })}
      />
      {foam ? (
        <SpecField spec={SATIN_FIELDS.foamSpacing} value={first.spacingMm} onCommit={(mm) => write({ spacingMm: mm })} />
      ) : (
        <DenseSpacingField spec={SATIN_FIELDS.spacing} info="param.satinDenseSpacingInfo" value={first.spacingMm} onCommit={(mm) => write({ spacingMm: mm })} />
      )}
      {!foam && (
        <FieldRow label={translate('param.underlay')} info={underlayText}>
          <select aria-label={translate('param.underlay')} value={first.underlay} onChange={(event) => write({ underlay: event.target.value })}>
            {UNDERLAYS.map((u) => (
              <option key={u} value={u}>
                {translate(`underlay.${u}` as MessageKey)}
              </option>
            ))}
          </select>
        </FieldRow>
      )}
    </>
  );
}
