import { useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import { maxSatinStitchMm } from '../../model/settings/settings-store';
import type { DesignObject } from '../../model/project';
import type { SatinParams, SatinUnderlay, WidthProfilePoint } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import { underlayInfo } from './FillSection';
import type { ModeSectionProps } from './StitchModeSection';
import { SATIN_FIELDS } from './field-specs';
import type { ParamsChange } from './panel-edits';
import { MAX_BRANCH_PROFILE_POINTS, MAX_PROFILE_POINTS } from './profile-editor';
import { satinSummary, shownProfiles, shownSatinParams } from './satin-summary';
import { DenseSpacingField, SpecField } from './section-controls';
import { NarrowWarning, WidthProfileEditor } from './WidthProfileEditor';

const STYLES = ['auto', 'centerline', 'contour'] as const;
const CAPS = ['none', 'auto', 'both', 'start', 'end'] as const;
const UNDERLAYS: readonly SatinUnderlay[] = ['none', 'centerWalk', 'zigzag', 'centerZigzag'];
const MAX_WIDTH_MM = 8;

type Clamp = (widthMm: number) => number;

/**
 * A satin change as it is written: widths clamped to 1 … 8 mm, and a new
 * width carried over to the branch profiles of a joined centre line. With
 * branch profiles a written profile takes the place of the chosen branch's
 * (none removes them all), and the plain profile goes.
 */
export function normaliseSatin(params: SatinParams, change: ParamsChange, clamp: Clamp, branch = 0): ParamsChange {
  const out: Record<string, unknown> = { ...change };
  const branches = params.subpathWidthProfiles;
  if ('widthProfile' in out && branches && branches.length > 0) {
    const profile = out.widthProfile as WidthProfilePoint[] | undefined;
    out.subpathWidthProfiles = profile ? branches.map((p, i) => (i === branch ? profile : p)) : undefined;
    out.widthProfile = undefined;
  }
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
  const clampProfile = (profile: readonly WidthProfilePoint[]) => profile.map((p) => ({ position: p.position, widthMm: clamp(p.widthMm) }));
  if (Array.isArray(out.widthProfile)) out.widthProfile = clampProfile(out.widthProfile as WidthProfilePoint[]);
  if ('widthProfile' in change && Array.isArray(out.subpathWidthProfiles)) {
    out.subpathWidthProfiles = (out.subpathWidthProfiles as WidthProfilePoint[][]).map((p, i) => (i === branch ? clampProfile(p) : p));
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
  const { core, editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const [branch, setBranch] = useState(0);
  const first = shownSatinParams(project, objects[0]!);
  // Branch profiles belong to a joined copy's derived lines; they are edited on plain objects only.
  const plain = objects[0]!.symmetry === undefined;
  const foam = first.foam === true;
  const measures = objects.map((o) => core.satinMeasure(o.path, (o.params as SatinParams).style ?? 'auto'));
  const summary = satinSummary(objects, measures);
  const applies = !foam && profileApplies(objects);
  const profiles = plain ? shownProfiles(first) : first.widthProfile ? [first.widthProfile] : [];
  const shownBranch = Math.min(branch, Math.max(0, profiles.length - 1));
  const profile = applies ? profiles[shownBranch] : undefined;
  const write = (change: ParamsChange) => apply((o) => normaliseSatin(o.params as SatinParams, change, core.clampSatinWidth, shownBranch));
  const tilt = first.tiltDeg ?? 0;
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
      {!foam && summary.anyContour && tilt === 0 && (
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
      {!foam && summary.anyContour && <SpecField spec={SATIN_FIELDS.tilt} info={translate('satin.tiltHint')} value={tilt} onCommit={(deg) => write({ tiltDeg: deg })} />}
      <SwitchField label={translate('satin.foam')} info={translate('satin.foamHint')} checked={foam} onChange={(on) => apply((o) => foamChange(o.params as SatinParams, on))} />
      {!foam && summary.allCovering && <p className="hint">{translate(summary.allRingBands ? 'satin.bandActive' : 'satin.centerlineActive')}</p>}
      {summary.maxWidthMm > MAX_WIDTH_MM && (
        <p className="hint props-error" role="alert">
          {translate('satin.bandTooWide', { mm: summary.maxWidthMm.toFixed(1) })}
        </p>
      )}
      {(summary.anyContour || foam) && (
        <>
          {!foam && summary.ambiguous && <p className="hint">{translate('satin.bandAmbiguous')}</p>}
          {!profile && <SpecField spec={foam ? SATIN_FIELDS.foamWidth : SATIN_FIELDS.width} value={first.widthMm} onCommit={(mm) => write({ widthMm: mm })} />}
        </>
      )}
      {applies && (
        <SwitchField
          label={translate('satinProfile.title')}
          info={translate('satinProfile.info')}
          checked={profile !== undefined}
          onChange={(on) => write(on ? { style: 'contour', widthProfile: startProfile(core.clampSatinWidth(first.widthMm)) } : { widthProfile: undefined })}
        />
      )}
      {profile && profiles.length > 1 && (
        <FieldRow label={translate('symmetry.joined.trail')}>
          <select aria-label={translate('symmetry.joined.trail')} value={shownBranch} onChange={(event) => setBranch(Number(event.target.value))}>
            {profiles.map((_, i) => (
              <option key={i} value={i}>
                {translate('symmetry.joined.trailNumber', { n: i + 1 })}
              </option>
            ))}
          </select>
        </FieldRow>
      )}
      {profile ? (
        <WidthProfileEditor
          key={shownBranch}
          value={profile}
          commit={(points) => write({ widthProfile: points })}
          otherWidthMm={summary.minOtherWidthMm}
          maxPoints={profiles === first.subpathWidthProfiles ? MAX_BRANCH_PROFILE_POINTS : MAX_PROFILE_POINTS}
        />
      ) : (
        <NarrowWarning widthMm={summary.minWidthMm} />
      )}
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
