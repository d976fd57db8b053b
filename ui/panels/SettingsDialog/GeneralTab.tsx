// The general tab: language, appearance, updates, handoff and the few
// interface switches.
import { FieldRow } from '../../controls/FieldRow';
import { LanguageSelect } from '../../controls/LanguageSelect';
import { NumberField } from '../../controls/NumberField';
import { SwitchField } from '../../controls/Switch';
import { useHandoffSettings } from '../../handoff/handoff-settings';
import { type Appearance, applyStatusBarHidden, normalizeAppearance, useAppearance } from '../../host/appearance';
import { canCheckForUpdates } from '../../host/desktop-updates';
import { isMobileDevice } from '../../host/platform';
import { translate } from '../../messages/i18n';
import { settingsStore } from '../../model/settings/settings-store';
import { Section } from './settings-controls';

const APPEARANCES: readonly Appearance[] = ['system', 'light', 'dark'];

export function GeneralTab() {
  const { appearance, setAppearance } = useAppearance();
  const settings = settingsStore();
  const set = settings.set;
  return (
    <>
      <section className="panel-section settings-section">
        <FieldRow label={translate('settings.language')}>
          <LanguageSelect label={translate('settings.language')} />
        </FieldRow>
        <FieldRow label={translate('settings.appearance')}>
          <select
            className="appearance-select"
            aria-label={translate('settings.appearance')}
            value={appearance}
            onChange={(event) => setAppearance(normalizeAppearance(event.target.value))}
          >
            {APPEARANCES.map((value) => (
              <option key={value} value={value}>
                {translate(`settings.appearance.${value}`)}
              </option>
            ))}
          </select>
        </FieldRow>
      </section>
      {canCheckForUpdates() && (
        <Section heading={translate('updates.heading')}>
          <SwitchField
            label={translate('updates.automatic')}
            checked={settings.checkDesktopUpdates}
            onChange={(checked) => set('checkDesktopUpdates', checked)}
          />
        </Section>
      )}
      <HandoffSection />
      <Section heading={translate('settings.interaction')}>
        <SwitchField
          label={translate('settings.holdContextMenu')}
          info={translate('settings.holdContextMenuHint')}
          checked={settings.holdContextMenu}
          onChange={(checked) => set('holdContextMenu', checked)}
        />
      </Section>
      <Section heading={translate('tool.freehand')}>
        <FieldRow label={translate('param.freehandSmoothing')} info={translate('param.freehandSmoothingHint')}>
          <NumberField
            label={translate('param.freehandSmoothing')}
            value={settings.freehandSmoothing}
            min={0}
            max={10}
            step={1}
            digits={0}
            onCommit={(value) => set('freehandSmoothing', Math.round(value))}
          />
        </FieldRow>
      </Section>
      <Section heading={translate('settings.calcPauseHeading')}>
        <SwitchField
          label={translate('settings.showCalcPause')}
          info={translate('settings.showCalcPauseHint')}
          checked={settings.showCalcPause}
          onChange={(checked) => set('showCalcPause', checked)}
        />
      </Section>
      {isMobileDevice() && (
        <Section heading={translate('settings.ipad')}>
          <SwitchField
            label={translate('settings.hideStatusBar')}
            info={translate('settings.hideStatusBarHint')}
            checked={settings.hideStatusBar}
            onChange={(checked) => {
              set('hideStatusBar', checked);
              void applyStatusBarHidden(checked);
            }}
          />
        </Section>
      )}
    </>
  );
}

function HandoffSection() {
  const { enabled, setEnabled } = useHandoffSettings();
  return (
    <Section heading={translate('handoff.title')}>
      <SwitchField label={translate('handoff.enable')} checked={enabled} onChange={setEnabled} />
      <p className="hint">{translate('handoff.settingHint')}</p>
    </Section>
  );
}
