import { type ReactNode, useEffect, useMemo } from 'react';
import { useStore } from 'zustand';
import { editorActions, installActionKeys } from '../actions';
import type { ActionContext } from '../window/action-context';
import { notAvailable } from '../actions/not-available';
import { ExportActivity } from '../machine-export/ExportActivity';
import { StitchFileView } from './StitchFileView';
import { DesktopUpdateNotice } from '../panels/DesktopUpdateNotice/DesktopUpdateNotice';
import { ExportQuestionDialog } from '../panels/ExportQuestionDialog/ExportQuestionDialog';
import { JefStopNoticeDialog } from '../panels/JefStopNotice/JefStopNoticeDialog';
import { NameNudgeDialog } from '../panels/NameNudgeDialog/NameNudgeDialog';
import { RedworkDialog } from '../panels/RedworkDialog/RedworkDialog';
import { PreviewCompileDriver } from './PreviewCompileDriver';
import { DesignCheckDriver } from './DesignCheckDriver';
import { DialogSlot, dialogBuilt } from './DialogSlot';
import { ContourStrip } from '../panels/ContourStrip/ContourStrip';
import { LinearStrip } from '../panels/ArrangementStrips/LinearStrip';
import { SpreadStrip } from '../panels/ArrangementStrips/SpreadStrip';
import { Sidebar } from './Sidebar';
import { StatusBar } from './StatusBar';
import { TabBar } from './TabBar';
import { ToastSlot } from './Toast';
import { ToolRail } from './ToolRail';
import { Toolbar } from './Toolbar';
import { WorkBusy } from './WorkBusy';
import { startOpenRoads } from '../actions/open-files';
import { installTabUpkeep, pageTabUpkeep } from './tab-upkeep';
import { installSessionRules } from './session-rules';
import { keepCalculationReachable } from '../editor/calc-pause';
import { settingsStore } from '../model/settings/settings-store';
import { activeNumberField } from '../controls/active-number-field';
import { SectionFoldContext } from '../controls/SectionHeading';
import type { ViewStore } from '../editor/view-store';
import { isMobileDevice, isTouchPrimary } from '../host/platform';
import { TouchTips } from '../controls/TouchTips';
import { IconHelpOverlay } from '../help/IconHelpOverlay';
import { createIconHelpStore } from '../help/icon-help';
import { iconHelpShotMode, installIconHelpShot } from '../help/icon-help-shot';
import { type ShellContext, ShellContextValue, useShellContext } from '../window/shell-context';
import './shell.css';

export type ShellParts = Omit<ActionContext, 'openDialog' | 'notify'> & Pick<ShellContext, 'shell' | 'plans' | 'checks' | 'heat' | 'comparison' | 'colourPick' | 'failures' | 'sessions' | 'exportPhase' | 'jefNotice'>;

/** The context every part of the window gets: dialogs this build lacks answer with a toast. */
export function shellContext(parts: ShellParts): ShellContext {
  const { shell } = parts;
  const context: ShellContext = {
    ...parts,
    notify: (kind, text) => shell.getState().notify(kind, text),
    openDialog: (request) => (dialogBuilt(request.kind) ? shell.getState().openDialog(request) : notAvailable(context)),
  };
  return context;
}

/**
 * The editor window: toolbar, tab bar, tool rail, canvas, sidebar and status
 * bar. The canvas comes from the caller, so a test can stand the shell up
 * without core's drawing.
 */
export function WindowShell({ context, canvas }: { context: ShellContext; canvas?: ReactNode }) {
  const stitchTab = useStore(context.stitchFiles, (s) => s.activeId !== null);
  const tool = useStore(context.editor, (s) => s.activeTool);
  const iconHelp = useMemo(() => createIconHelpStore(), []);
  const shotMode = useMemo(() => iconHelpShotMode(), []);
  useEffect(() => (shotMode ? installIconHelpShot(iconHelp) : undefined), [shotMode, iconHelp]);
  useEffect(() => installActionKeys(editorActions, context), [context]);
  useEffect(() => startOpenRoads(context), [context]);
  useEffect(() => installTabUpkeep(context, pageTabUpkeep(context.core, context.failures)), [context]);
  // A hidden pause switch could not end a pause.
  useEffect(() => keepCalculationReachable(settingsStore, context.view), [context]);
  useEffect(() => {
    const { sessions, shell } = context;
    if (!sessions) return;
    return installSessionRules(
      sessions,
      { subscribe: (listener) => shell.subscribe(listener), isOpen: () => shell.getState().dialog !== null, close: () => shell.getState().closeDialog() },
      { modalOpen: () => document.querySelector('.modal-backdrop') !== null, padHolds: () => isTouchPrimary() && activeNumberField.getState().field !== null },
    );
  }, [context]);

  return (
    <ShellContextValue.Provider value={context}>
      <SectionFoldsOfWindow view={context.view}>
        <div className="editor-layout">
          <Toolbar />
          <TabBar />
          {stitchTab ? (
            <StitchFileView />
          ) : (
            <>
              <ToolRail />
              <main className="canvas-area canvas-wrap">
                {canvas}
                <ContourStrip />
                <LinearStrip />
                <SpreadStrip />
                <WorkBusy />
              </main>
            </>
          )}
          <Sidebar />
          <StatusBar core={context.core} />
          <PreviewCompileDriver />
          <DesignCheckDriver />
        </div>
        <DialogSlot />
        <NameNudgeSlot />
        <RedworkSlot />
        <ExportQuestionSlot />
        <JefStopNoticeDialog notice={context.jefNotice} />
        <ExportActivity />
        <DesktopUpdateNotice />
        {isTouchPrimary() && <TouchTips mouseHovers={isMobileDevice()} />}
        <IconHelpOverlay store={iconHelp} screenshot={shotMode} toolKey={tool} />
        <ToastSlot />
      </SectionFoldsOfWindow>
    </ShellContextValue.Provider>
  );
}

/** The name nudge before a design's first save, over everything else. */
function NameNudgeSlot() {
  const { shell } = useShellContext();
  const answer = useStore(shell, (s) => s.nameRequest);
  if (!answer) return null;
  return <NameNudgeDialog onApply={(name) => answer(name)} onSkip={() => answer(null)} />;
}

/** The redwork dialog of the open request; a new request starts afresh. */
function RedworkSlot() {
  const { core, editor, stitchFiles, redwork } = useShellContext();
  const request = useStore(redwork, (s) => s.request);
  if (!request) return null;
  return (
    <RedworkDialog
      key={request.ids.join('|')}
      core={core}
      request={request}
      editor={editor}
      stitchFiles={stitchFiles}
      onClose={() => redwork.getState().close()}
    />
  );
}

/** The question an export asks before it writes a design larger than its hoop. */
function ExportQuestionSlot() {
  const { shell } = useShellContext();
  const open = useStore(shell, (s) => s.exportQuestion);
  if (!open) return null;
  return <ExportQuestionDialog question={open.question} onAnswer={(go) => open.answer(go)} />;
}

/** The folded sections of the window's view store, for the panels' headings. */
function SectionFoldsOfWindow({ view, children }: { view: ViewStore; children: ReactNode }) {
  const collapsed = useStore(view, (s) => s.collapsedSections);
  const toggle = useStore(view, (s) => s.toggleSection);
  const folds = useMemo(() => ({ collapsed, toggle }), [collapsed, toggle]);
  return <SectionFoldContext.Provider value={folds}>{children}</SectionFoldContext.Provider>;
}
