import { LanguageSelect } from '../../controls/LanguageSelect';
import { ModalShell } from '../../controls/ModalShell';
import { type Appearance, applyStatusBarHidden, useAppearance } from '../../host/appearance';
import { canCheckForUpdates } from '../../host/desktop-updates';
import { isMobileDevice } from '../../host/platform';
import { translate } from '../../messages/i18n';
import './settings-dialog.css';
import { settingsStore } from '../../model/settings/settings-store';

const APPEARANCES: readonly Appearance[] = ['system', 'light', 'dark'];

/** The General tab of the settings: language, appearance, the tablet status bar and the update check. */
export function SettingsDialog({ onClose }: { onClose: () => void }) {
  const { appearance, setAppearance } = useAppearance();
  const hideStatusBar = settingsStore((state) => state.hideStatusBar);
  const checkDesktopUpdates = settingsStore((state) => state.checkDesktopUpdates);
  const set = settingsStore((state) => state.set);

  return (
    <ModalShell title={translate('settings.title')} onClose={onClose}>
      <fieldset className="settings-group">
        <legend>{translate('settings.language')}</legend>
        <LanguageSelect label={translate('settings.language')} />
      </fieldset>
      <fieldset className="settings-group">
        <legend>{translate('settings.appearance')}</legend>
        {APPEARANCES.map((value) => (
          <label key={value}>
            <input type="radio" name="appearance" value={value} checked={appearance === value} onChange={() => setAppearance(value)} />
            {translate(`settings.appearance.${value}`)}
          </label>
        ))}
      </fieldset>
      {isMobileDevice() && (
        <label>
          <input
            type="checkbox"
            checked={hideStatusBar}
            onChange={(event) => {
              set('hideStatusBar', event.target.checked);
              void applyStatusBarHidden(event.target.checked);
            }}
          />
          {translate('settings.hideStatusBar')}
        </label>
      )}
      {canCheckForUpdates() && (
        <fieldset className="settings-group">
          <legend>{translate('updates.heading')}</legend>
          <label>
            <input type="checkbox" checked={checkDesktopUpdates} onChange={(event) => set('checkDesktopUpdates', event.target.checked)} />
            {translate('updates.automatic')}
          </label>
        </fieldset>
      )}
    </ModalShell>
  );
}
