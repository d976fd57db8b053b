import type { ReactNode } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { LanguageSelect } from '../../controls/LanguageSelect';
import { ModalShell } from '../../controls/ModalShell';
import { NumberField, NumberFieldModeContext } from '../../controls/NumberField';
import { SwitchField } from '../../controls/Switch';
import { type Appearance, applyStatusBarHidden, normalizeAppearance, useAppearance } from '../../host/appearance';
import { canCheckForUpdates } from '../../host/desktop-updates';
import { isMobileDevice } from '../../host/platform';
import { translate } from '../../messages/i18n';
import { settingsStore } from '../../model/settings/settings-store';
import './settings-dialog.css';

const APPEARANCES: readonly Appearance[] = ['system', 'light', 'dark'];

/** The settings; each change is stored at once, there is nothing to apply. */
export function SettingsDialog({ onClose }: { onClose: () => void }) {
  const title = translate('settings.title');
  return (
    <ModalShell
      title={title}
      onClose={onClose}
      width={860}
      closeOnBackdrop={false}
      className="settings-modal"
      footer={
        <>
          <span className="spacer" />
          <button type="button" className="btn btn-primary" onClick={onClose}>
            {translate('common.close')}
          </button>
        </>
      }
    >
      <NumberFieldModeContext.Provider value="stepper">
        <div className="settings-layout">
          <div className="settings-rail" role="tablist" aria-label={title}>
            <button type="button" role="tab" aria-selected="true" className="settings-rail-tab active">
              {translate('settings.tab.general')}
            </button>
          </div>
          <div className="settings-pane" role="tabpanel">
            <GeneralTab />
          </div>
        </div>
      </NumberFieldModeContext.Provider>
    </ModalShell>
  );
}

function Section({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="panel-section settings-section">
      <h3 className="section-title">{heading}</h3>
      {children}
    </section>
  );
}

function GeneralTab() {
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
