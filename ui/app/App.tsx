import { useCallback, useEffect, useState } from 'react';
import { startOpenedFiles } from '../documents/opened-files';
import { installLeaveGuard, installShortcuts } from '../editor/editor-guards';
import { HelpView } from '../help/HelpView';
import { TermsAcceptanceGate } from '../help/TermsAcceptanceGate';
import { termsAcceptanceNeeded } from '../help/terms';
import { applyStatusBarHidden } from '../host/appearance';
import { openHelpWindow } from '../host/help-window';
import { isTouchPrimary } from '../host/platform';
import { type MessageKey, translate, useLocale } from '../messages/i18n';
import { settingsStore } from '../model/settings/settings-store';
import { AboutDialog } from '../panels/AboutDialog/AboutDialog';
import { DesktopUpdateNotice } from '../panels/DesktopUpdateNotice/DesktopUpdateNotice';
import { SettingsDialog } from '../panels/SettingsDialog/SettingsDialog';
import { StartupScreen } from './StartupScreen';
import { WindowFrame } from './WindowFrame';
import { checkEngine } from './engine-check';
import { startSessionRestore } from './session-restore';
import './editor-root.css';

type RestoreState = 'running' | 'failed' | 'done';
type DialogState = 'settings' | 'about' | null;

let engineCheckStarted = false;

function shellClass(extra = ''): string {
  return `app-shell${extra}${isTouchPrimary() ? ' touch-primary' : ''}`;
}

/** The editor root of window "main". */
export default function App() {
  const locale = useLocale();
  const [termsNeeded, setTermsNeeded] = useState(termsAcceptanceNeeded);
  const [restore, setRestore] = useState<RestoreState>('running');
  const [toast, setToast] = useState<{ key: MessageKey; kind: 'ok' | 'err' } | null>(null);
  const [inlineHelp, setInlineHelp] = useState(false);
  const [dialog, setDialog] = useState<DialogState>(null);
  const closeDialog = useCallback(() => setDialog(null), []);

  const runRestore = useCallback(() => {
    setRestore('running');
    startSessionRestore().then(
      (result) => {
        setRestore('done');
        if (result.storageWarning) {
          setToast({ key: result.storageWarning === 'failed' ? 'project.autosaveFailed' : 'project.autosavePartial', kind: 'err' });
        } else if (result.restoredTabs > 0) setToast({ key: 'project.restored', kind: 'ok' });
      },
      () => setRestore('failed'),
    );
  }, []);

  useEffect(() => {
    runRestore();
    void startOpenedFiles();
    void applyStatusBarHidden(settingsStore.getState().hideStatusBar);
    if (!engineCheckStarted) {
      engineCheckStarted = true;
      void checkEngine(document.documentElement);
    }
  }, [runRestore]);

  // The editor's shortcuts join this table; the guard holds them back while
  // a start-up screen, a dialog or a colour picker is up.
  useEffect(() => {
    const stopShortcuts = installShortcuts([]);
    const stopLeaveGuard = installLeaveGuard();
    return () => {
      stopShortcuts();
      stopLeaveGuard();
    };
  }, []);

  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => setToast(null), 4500);
    return () => clearTimeout(timer);
  }, [toast]);

  if (termsNeeded) {
    return (
      <div className={shellClass(' app-shell-gated')}>
        <TermsAcceptanceGate onAccept={() => setTermsNeeded(false)} />
      </div>
    );
  }
  if (inlineHelp) {
    return (
      <div className={shellClass()}>
        <HelpView onClose={() => setInlineHelp(false)} />
      </div>
    );
  }
  if (restore === 'running') return <StartupScreen restoring />;
  if (restore === 'failed') return <StartupScreen restoring onRetry={runRestore} />;
  return (
    <div key={locale} className="editor-root">
      <WindowFrame>
        <button type="button" className="btn" onClick={() => void openHelpWindow(() => setInlineHelp(true))}>
          {translate('help.menu')}
        </button>
        <button type="button" className="btn" onClick={() => setDialog('about')}>
          {translate('about.menu')}
        </button>
        <button type="button" className="btn" onClick={() => setDialog('settings')}>
          {translate('settings.title')}
        </button>
      </WindowFrame>
      {dialog === 'settings' && <SettingsDialog onClose={closeDialog} />}
      {dialog === 'about' && <AboutDialog onClose={closeDialog} />}
      <DesktopUpdateNotice />
      {toast && (
        <div className={`toast toast-${toast.kind}`} role="status">
          {translate(toast.key)}
        </div>
      )}
    </div>
  );
}
