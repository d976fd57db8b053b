// The stitch tab: the defaults every new object of a mode starts from.
import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { type MessageKey, translate } from '../../messages/i18n';
import { type ResetGroup, settingsStore } from '../../model/settings/settings-store';
import { QUILT_PATTERNS, QUILT_STYLES } from '../Properties/QuiltSection';
import { NarrowWarning } from '../Properties/WidthProfileEditor';
import { NARROW_SATIN_MM } from '../Properties/field-specs';
import { DenseSpacingField } from '../Properties/section-controls';
import { Choice, ResetButton, Section, SettingField, labelled } from './settings-controls';
import {
  COVER_STITCHES,
  FABRICS,
  FILL_PATTERNS,
  FILL_UNDERLAYS,
  SATIN_CAPS,
  SATIN_UNDERLAYS,
  STITCH_DEFAULT_FIELDS as F,
  satinWidthSetting,
} from './stitch-fields';

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const num = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function StitchTab({ onReset }: { onReset: (group: ResetGroup) => void }) {
  const s = settingsStore();
  return (
    <>
      <p className="hint settings-lead">{translate('settings.stitchLead')}</p>
      <FillDefaults />
      <SatinDefaults />
      <Section heading={translate('mode.ith')}>
        <SettingField spec={F.ithStitchLength} info={translate('ith.help.stitchLen')} value={s.ith.stitchLenMm} onCommit={(mm) => s.patch('ith', { stitchLenMm: mm })} />
        <FieldRow label={translate('ith.passes')} info={translate('ith.help.passes')}>
          <select aria-label={translate('ith.passes')} value={s.ith.passes} onChange={(event) => s.patch('ith', { passes: Number(event.target.value) === 1 ? 1 : 2 })}>
            <option value={1}>{translate('ith.passes.one')}</option>
            <option value={2}>{translate('ith.passes.two')}</option>
          </select>
        </FieldRow>
        <SettingField spec={F.ithFrontSeamOffset} info={translate('ith.help.frontSeamOffset')} value={s.ith.frontSeamOffsetMm} onCommit={(mm) => s.patch('ith', { frontSeamOffsetMm: mm })} />
        <SettingField spec={F.ithAllowance} info={translate('ith.help.allowance')} value={s.ith.allowanceMm} onCommit={(mm) => s.patch('ith', { allowanceMm: mm })} />
      </Section>
      <Section heading={translate('mode.quilt')}>
        <Choice label="quilt.pattern" value={text(s.quilt.pattern)} options={labelled(QUILT_PATTERNS, 'quilt.pattern.')} onChange={(pattern) => s.patch('quilt', { pattern })} />
        <SettingField spec={F.quiltSize} value={s.quilt.sizeMm} onCommit={(mm) => s.patch('quilt', { sizeMm: mm })} />
        <SettingField spec={F.quiltAngle} value={s.quilt.angleDeg} onCommit={(deg) => s.patch('quilt', { angleDeg: deg })} />
        <SettingField spec={F.quiltStitchLength} value={s.quilt.stitchLenMm} onCommit={(mm) => s.patch('quilt', { stitchLenMm: mm })} />
        <Choice label="quilt.style" value={text(s.quilt.style)} options={labelled(QUILT_STYLES, 'quilt.style.')} onChange={(style) => s.patch('quilt', { style })} />
      </Section>
      <Section heading={translate('settings.runningDefaults')}>
        <SettingField spec={F.runningStitchLength} value={s.running.stitchLenMm} onCommit={(mm) => s.patch('running', { stitchLenMm: mm })} />
        <SwitchField label={translate('param.bean')} checked={s.running.bean === true} onChange={(bean) => s.patch('running', { bean })} />
        <SettingField spec={F.runningDynamic} info={translate('param.runningDynamicHint')} value={s.runningDynamicStrength} onCommit={(n) => s.set('runningDynamicStrength', Math.round(n))} />
      </Section>
      <Section heading={translate('settings.appliqueDefaults')}>
        <Choice label="param.fabricTexture" value={text(s.applique.fabric)} options={labelled(FABRICS, 'fabric.')} onChange={(fabric) => s.patch('applique', { fabric })} />
        <SettingField spec={F.appliquePlacement} value={s.applique.placementStitchLenMm} onCommit={(mm) => s.patch('applique', { placementStitchLenMm: mm })} />
        <SettingField spec={F.appliqueTack} value={s.applique.tackStitchLenMm} onCommit={(mm) => s.patch('applique', { tackStitchLenMm: mm })} />
        <Choice label="param.coverStitch" value={text(s.applique.coverStitch)} options={COVER_STITCHES} onChange={(coverStitch) => s.patch('applique', { coverStitch })} />
        <SettingField spec={F.appliqueCoverWidth} value={s.applique.coverWidthMm} onCommit={(mm) => s.patch('applique', { coverWidthMm: mm })} />
      </Section>
      <ResetButton group="stitch" onAsk={onReset} />
    </>
  );
}

function FillDefaults() {
  const s = settingsStore();
  return (
    <Section heading={translate('settings.fillDefaults')}>
      <DenseSpacingField spec={F.fillSpacing} value={num(s.fill.spacingMm)} onCommit={(mm) => s.patch('fill', { spacingMm: mm })} />
      <SettingField spec={F.fillStitchLength} value={s.fill.maxStitchLenMm} onCommit={(mm) => s.patch('fill', { maxStitchLenMm: mm })} />
      <Choice label="param.underlay" value={text(s.fill.underlay)} options={labelled(FILL_UNDERLAYS, 'underlay.')} onChange={(underlay) => s.patch('fill', { underlay })} />
      <SettingField spec={F.fillPullComp} value={s.fill.pullCompMm} onCommit={(mm) => s.patch('fill', { pullCompMm: mm })} />
      <Choice label="fill.patternLabel" value={text(s.fill.pattern) || 'standard'} options={labelled(FILL_PATTERNS, 'fill.pattern.')} onChange={(pattern) => s.patch('fill', { pattern })} />
    </Section>
  );
}

function SatinDefaults() {
  const s = settingsStore();
  const width = num(s.satin.widthMm);
  return (
    <Section heading={translate('settings.satinDefaults')}>
      <SettingField spec={F.satinWidth} value={width} onCommit={(mm) => s.patch('satin', { widthMm: satinWidthSetting(mm) })} />
      {/* The warning keeps its room in the properties panel; here it only shows when it applies. */}
      {width < NARROW_SATIN_MM && <NarrowWarning widthMm={width} />}
      <Choice label="satin.capLabel" info={translate('satin.capHint')} value={text(s.satin.cap) || 'auto'} options={labelled(SATIN_CAPS, 'satin.cap.')} onChange={(cap) => s.patch('satin', { cap })} />
      <DenseSpacingField spec={F.satinSpacing} info={'param.satinDenseSpacingInfo' as MessageKey} value={num(s.satin.spacingMm)} onCommit={(mm) => s.patch('satin', { spacingMm: mm })} />
      <SettingField spec={F.satinMaxStitch} info={translate('param.satinMaxStitchHint')} value={s.maxSatinStitchMm} onCommit={(mm) => s.set('maxSatinStitchMm', mm)} />
      <p className="hint">{translate('settings.satinMaxAlsoApplique')}</p>
      <Choice label="param.underlay" value={text(s.satin.underlay)} options={labelled(SATIN_UNDERLAYS, 'underlay.')} onChange={(underlay) => s.patch('satin', { underlay })} />
    </Section>
  );
}
