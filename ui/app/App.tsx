import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { startOpenedFiles } from '../documents/opened-files';
import type { ToastKind } from '../documents/document-window';
import {
  type ActionContext,
  actionAbout,
  actionHelp,
  actionSave,
  actionSaveAs,
  actionSettings,
  editorActions,
  installActionKeys,
} from '../editor/actions';
import { installLeaveGuard } from '../editor/editor-guards';
import { HelpView } from '../help/HelpView';
import { TermsAcceptanceGate } from '../help/TermsAcceptanceGate';
import { termsAcceptanceNeeded } from '../help/terms';
import { applyStatusBarHidden } from '../host/appearance';
import { isTouchPrimary } from '../host/platform';
import { translate, useLocale } from '../messages/i18n';
import { settingsStore } from '../model/settings/settings-store';
import { AboutDialog } from '../panels/AboutDialog/AboutDialog';
import { DesktopUpdateNotice } from '../panels/DesktopUpdateNotice/DesktopUpdateNotice';
import { ExportQuestionDialog } from '../panels/ExportQuestionDialog/ExportQuestionDialog';
import { ExportActivity } from '../machine-export/ExportActivity';
import type { ExportQuestion } from '../machine-export/export-questions';
import { NameNudgeDialog } from '../panels/NameNudgeDialog/NameNudgeDialog';
import { SettingsDialog } from '../panels/SettingsDialog/SettingsDialog';
import { StartupScreen } from './StartupScreen';
import { WindowFrame } from './WindowFrame';
import { EditorCanvas } from '../canvas/EditorCanvas';
import { registerDropHandler } from '../canvas/drop-files';
import type { WindowDocuments } from './document-session';
import { connectWindow, documentSession, startDocuments } from './document-session';
import { checkEngine } from './engine-check';
import { installPageTest } from './page-test';
import './editor-root.css';

type RestoreState = 'running' | 'failed' | 'done';
type DialogState = 'settings' | 'about' | null;

const MENU = [actionSave, actionSaveAs, actionHelp, actionAbout, actionSettings];

let engineCheckStarted = false;

function shellClass(extra = ''): string {
  return `app-shell${extra}${isTouchPrimary() ? ' touch-primary' : ''}`;
}

/** The editor root of window "main". */
export default function App() {
  const locale = useLocale();
  const [termsNeeded, setTermsNeeded] = useState(termsAcceptanceNeeded);
  const [restore, setRestore] = useState<RestoreState>('running');
  const [toast, setToast] = useState<{ text: string; kind: ToastKind; at: number } | null>(null);
  const [nudge, setNudge] = useState<((name: string | null) => void) | null>(null);
  const [exportQuestion, setExportQuestion] = useState<{ question: ExportQuestion; answer: (go: boolean) => void } | null>(null);
  const [inlineHelp, setInlineHelp] = useState(false);
  const [dialog, setDialog] = useState<DialogState>(null);
  const [documents, setDocuments] = useState<WindowDocuments | null>(null);
  const closeDialog = useCallback(() => setDialog(null), []);
  const actionContext = useMemo<ActionContext>(
    () => ({
      openDialog: (kind) => (kind === 'help' ? setInlineHelp(true) : setDialog(kind)),
      save: (mode) => void documentSession().then((documents) => documents.saves.saveFront(mode)),
      exportDesign: (request) => void documentSession().then((documents) => documents.exports.run(request)),
    }),
    [],
  );

  const notify = useCallback((kind: ToastKind, text: string) => setToast({ kind, text, at: Date.now() }), []);
  useEffect(() => {
    connectWindow({
      notify,
      askDesignName: () => new Promise((resolve) => setNudge(() => resolve)),
      askExport: (question) => new Promise((resolve) => setExportQuestion({ question, answer: resolve })),
    });
  }, [notify]);

  // Each start (and each retry) stops the one before.
  const stopDocuments = useRef<(() => void) | null>(null);
  const runRestore = useCallback(() => {
    stopDocuments.current?.();
    setRestore('running');
    stopDocuments.current = startDocuments({
      onRestored: (restored) => {
        setRestore('done');
        void documentSession().then(setDocuments);
        if (restored) notify('ok', translate('project.restored'));
        installPageTest(restored);
      },
      onFailed: () => setRestore('failed'),
      onLevel: (level) => notify('err', translate(level === 'failed' ? 'project.autosaveFailed' : 'project.autosavePartial')),
    });
  }, [notify]);

  useEffect(() => {
    runRestore();
    void startOpenedFiles();
    void applyStatusBarHidden(settingsStore.getState().hideStatusBar);
    if (!engineCheckStarted) {
      engineCheckStarted = true;
      void checkEngine(document.documentElement);
    }
  }, [runRestore]);

  // The guard holds the actions' keys back while a start-up screen, a
  // dialog or a colour picker is up.
  useEffect(() => {
    const stopActionKeys = installActionKeys(editorActions, actionContext);
    const stopLeaveGuard = installLeaveGuard();
    return () => {
      stopActionKeys();
      stopLeaveGuard();
    };
  }, [actionContext]);

  useEffect(() => {
    if (!documents) return;
    // The drop road reads machine files through core's modules, loaded with the documents.
    return registerDropHandler((files) => void import('../documents/open-dropped').then((road) => road.openDroppedFiles(documents, files)));
  }, [documents]);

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
      <WindowFrame body={documents && <EditorCanvas core={documents.core} editor={documents.editor} notify={notify} />}>
        {MENU.map((action) => (
          <button key={action.name} type="button" className="btn" onClick={() => action.perform(actionContext)}>
            {translate(action.label)}
          </button>
        ))}
      </WindowFrame>
      {dialog === 'settings' && <SettingsDialog onClose={closeDialog} />}
      {dialog === 'about' && <AboutDialog onClose={closeDialog} />}
      <DesktopUpdateNotice />
      {nudge && (
        <NameNudgeDialog
          onApply={(name) => {
            setNudge(null);
            nudge(name);
          }}
          onSkip={() => {
            setNudge(null);
            nudge(null);
          }}
        />
      )}
      {exportQuestion && (
        <ExportQuestionDialog
          question={exportQuestion.question}
          onAnswer={(go) => {
            setExportQuestion(null);
            exportQuestion.answer(go);
          }}
        />
      )}
      <ExportActivity />
      {toast && (
        <div key={toast.at} className={`toast toast-${toast.kind}`} role="status">
          {toast.text}
        </div>
      )}
    </div>
  );
}
