import { useCallback, useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { startOpenedFiles } from '../documents/opened-files';
import { installLeaveGuard, setUnsavedChangesSource } from '../editor/editor-guards';
import { HelpView } from '../help/HelpView';
import { TermsAcceptanceGate } from '../help/TermsAcceptanceGate';
import { termsAcceptanceNeeded } from '../help/terms';
import { applyStatusBarHidden } from '../host/appearance';
import { isTouchPrimary } from '../host/platform';
import { translate, useLocale } from '../messages/i18n';
import { settingsStore } from '../model/settings/settings-store';
import { WindowShell } from '../shell/WindowShell';
import type { ShellContext } from '../shell/shell-context';
import { StartupScreen } from './StartupScreen';
import { checkEngine } from './engine-check';
import { startEditor } from './start-editor';
import { startSessionRestore } from './session-restore';
import './editor-root.css';

type RestoreState = 'running' | 'failed' | 'done';

let engineCheckStarted = false;

function shellClass(extra = ''): string {
  return `app-shell${extra}${isTouchPrimary() ? ' touch-primary' : ''}`;
}

/** The editor root of window "main". */
export default function App() {
  const locale = useLocale();
  const [termsNeeded, setTermsNeeded] = useState(termsAcceptanceNeeded);
  const [restore, setRestore] = useState<RestoreState>('running');
  const [context, setContext] = useState<ShellContext | null>(null);

  const runRestore = useCallback(() => {
    setRestore('running');
    Promise.all([startEditor(), startSessionRestore()]).then(
      ([started, result]) => {
        setContext(started);
        setRestore('done');
        const notify = started.notify;
        if (result.storageWarning) {
          notify('err', translate(result.storageWarning === 'failed' ? 'project.autosaveFailed' : 'project.autosavePartial'));
        } else if (result.restoredTabs > 0) notify('ok', translate('project.restored'));
      },
      (error: unknown) => {
        console.error('Tessaryn: the editor could not start', error);
        setRestore('failed');
      },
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

  useEffect(() => {
    if (!context) return;
    setUnsavedChangesSource(() => context.editor.getState().anyDirty() || context.stitchFiles.getState().anyDirty());
    return installLeaveGuard();
  }, [context]);

  if (termsNeeded) {
    return (
      <div className={shellClass(' app-shell-gated')}>
        <TermsAcceptanceGate onAccept={() => setTermsNeeded(false)} />
      </div>
    );
  }
  if (restore !== 'done' || !context) {
    return <StartupScreen restoring onRetry={restore === 'failed' ? runRestore : undefined} />;
  }
  return <EditorWindow key={locale} context={context} />;
}

function EditorWindow({ context }: { context: ShellContext }) {
  // The start-up measurements wait for this line in the web view's console.
  useEffect(() => console.info('Tessaryn: editor window ready'), []);
  const helpOpen = useStore(context.shell, (s) => s.dialog?.kind === 'help');
  const loading = useStore(context.view, (s) => s.workBusy === 'load');
  if (helpOpen) {
    return (
      <div className={shellClass()}>
        <HelpView onClose={() => context.shell.getState().closeDialog()} />
      </div>
    );
  }
  return (
    <div className={shellClass(loading ? ' is-tab-hold' : '')}>
      <WindowShell context={context} />
    </div>
  );
}
