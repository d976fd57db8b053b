// The machine tab: the values handed to every stitch computation and the
// stitch direction the design check warns about.
import { SwitchField } from '../../controls/Switch';
import { formatInteger, translate } from '../../messages/i18n';
import { type ResetGroup, settingsStore } from '../../model/settings/settings-store';
import { BadAngleDial } from './BadAngleDial';
import { ResetButton, Section, SettingField } from './settings-controls';
import { MACHINE_FIELDS as F } from './stitch-fields';

export function MachineTab({ onReset }: { onReset: (group: ResetGroup) => void }) {
  const s = settingsStore();
  const badAngle = s.badAngle;
  return (
    <>
      <Section heading={translate('settings.machine')}>
        <SettingField spec={F.trimThresholdMm} info={translate('settings.trimDistanceHint')} value={s.trimThresholdMm} onCommit={(mm) => s.set('trimThresholdMm', Math.round(mm))} />
        <SettingField spec={F.tieStitchMm} info={translate('settings.tieStitchHint')} value={s.tieStitchMm} onCommit={(mm) => s.set('tieStitchMm', mm)} />
        <SettingField
          spec={{ ...F.machineSpeedSpm, unit: translate('settings.speedUnit') }}
          info={translate('settings.speedHint')}
          value={s.machineSpeedSpm}
          onCommit={(spm) => s.set('machineSpeedSpm', Math.round(spm))}
        />
      </Section>
      <Section heading={translate('settings.badAngle')}>
        <p className="hint">{translate('settings.badAngleIntro')}</p>
        <p className="hint">{translate('settings.badAngleHow')}</p>
        <SwitchField label={translate('settings.badAngleOn')} checked={badAngle.enabled} onChange={(enabled) => s.set('badAngle', { ...badAngle, enabled })} />
        <div className="bad-angle-row">
          <BadAngleDial value={badAngle} onChange={(next) => s.set('badAngle', next)} />
          <div className="bad-angle-readout">
            <strong>{translate('settings.badAngleRange', { from: formatInteger(Math.round(badAngle.fromDeg)), to: formatInteger(Math.round(badAngle.toDeg)) })}</strong>
            <p className="hint">{translate('settings.badAngleDialHint')}</p>
          </div>
        </div>
        <p className="hint">{translate('settings.badAngleNote')}</p>
      </Section>
      <ResetButton group="machine" onAsk={onReset} />
    </>
  );
}
