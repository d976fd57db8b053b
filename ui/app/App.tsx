import { useCallback, useEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { EditorCanvas } from '../canvas/EditorCanvas';
import { registerDropHandler } from '../documents/drop-files';
import { keyRingFailureText } from '../documents/protected-documents';
import { installLeaveGuard } from '../editor/editor-guards';
import { HelpView } from '../help/HelpView';
import { TermsAcceptanceGate } from '../help/TermsAcceptanceGate';
import { termsAcceptanceNeeded } from '../help/terms';
import { applyStatusBarHidden } from '../host/appearance';
import { isTouchPrimary } from '../host/platform';
import { translate, useLocale } from '../messages/i18n';
import { settingsStore } from '../model/settings/settings-store';
import { WindowShell } from '../shell/WindowShell';
import type { ShellContext } from '../window/shell-context';
import { StartupScreen } from './StartupScreen';
import { startDocuments, startWindowOpenedFiles } from './document-session';
import { checkEngine } from './engine-check';
import { announceEditorStarted } from './editor-started';
import { startEditor, windowShell } from './start-editor';
import './editor-root.css';

type RestoreState = 'running' | 'failed' | 'done';

let engineCheckStarted = false;

function shellClass(extra = ''): string {
  return `app-shell${extra}${isTouchPrimary() ? ' touch-primary' : ''}`;
}

const notify = (kind: 'ok' | 'err', text: string) => windowShell.getState().notify(kind, text);

/** The editor root of window "main". */
export default function App() {
  const locale = useLocale();
  const [termsNeeded, setTermsNeeded] = useState(termsAcceptanceNeeded);
  const [restore, setRestore] = useState<RestoreState>('running');
  const [context, setContext] = useState<ShellContext | null>(null);

  // Each start (and each retry) stops the one before.
  const stopDocuments = useRef<(() => void) | null>(null);
  const runRestore = useCallback(() => {
    stopDocuments.current?.();
    setRestore('running');
    stopDocuments.current = startDocuments({
      onRestored: (restored) => {
        startEditor().then(
          (started) => {
            setContext(started);
            setRestore('done');
            if (restored) notify('ok', translate('project.restored'));
            announceEditorStarted(restored);
          },
          (error: unknown) => {
            console.error('Tessaryn: the editor could not start', error);
            setRestore('failed');
          },
        );
      },
      onFailed: () => setRestore('failed'),
      // A ring file that gives no ring fails every write: its own sentence says where and why.
      onLevel: (level, cause) =>
        notify(
          'err',
          keyRingFailureText(cause) ?? translate(level === 'failed' ? 'project.autosaveFailed' : 'project.autosavePartial'),
        ),
    });
  }, []);

  useEffect(() => {
    runRestore();
    void startWindowOpenedFiles();
    void applyStatusBarHidden(settingsStore.getState().hideStatusBar);
    if (!engineCheckStarted) {
      engineCheckStarted = true;
      void checkEngine(document.documentElement);
    }
  }, [runRestore]);

  useEffect(() => installLeaveGuard(), []);

  useEffect(() => {
    if (!context) return;
    // The drop road reads machine files through core's modules, loaded with the documents.
    return registerDropHandler((files) => void import('../documents/open-dropped').then((road) => road.openDroppedFiles(context, files)));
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
  const canvas = (
    <EditorCanvas
      core={context.core}
      editor={context.editor}
      redwork={context.redwork}
      view={context.view}
      failures={context.failures}
      notify={context.notify}
      plans={context.plans}
      heat={context.heat}
      comparison={context.comparison}
      colourPick={context.colourPick}
      strips={context.sessions}
    />
  );
  return (
    <div className={shellClass(loading ? ' is-tab-hold' : '')}>
      <WindowShell context={context} canvas={canvas} />
    </div>
  );
}
