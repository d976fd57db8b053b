// The documents of window "main": the page's core, the editor and
// stitch-file tabs, the session storage, the save client, and the start-up
// that brings the last session back before the editor shows. The window
// gives it its toasts and its name nudge once it is mounted.
//
//   connectWindow({ notify, askDesignName });
//   const stop = startDocuments({ onRestored, onFailed, onLevel });
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import { setUnsavedChangesSource } from '../editor/editor-guards';
import { isNativeHost } from '../host/platform';
import { createStitchFileStore, installStitchEngine, reportStitchTabs } from '../stitch-files/stitch-file-store';
import { type TabRouter, createTabRouter } from '../editor/store/tab-router';
import type { DocumentWindow, ToastKind } from '../window/document-window';
import { openOpenedFile } from '../documents/open-documents';
import { createOpenedFilesStore, startOpenedFiles, takeOpenedFiles } from '../documents/opened-files';
import { beginRecovery, migrateLegacySlots, recoveryStorage } from '../documents/recovery-storage';
import { type SaveClient, createSaveClient } from '../documents/save-client';
import { renderProjectPreview, renderStitchPreview } from '../documents/document-previews';
import { type SessionRecoveryCallbacks, startSessionRecovery } from '../documents/session-recovery';
import { createSessionRestore } from '../documents/session-restore';
import { createNameNudge } from '../documents/name-nudge';
import { type DesignExport, createDesignExport } from '../machine-export/design-export';
import type { ExportQuestion } from '../window/export-questions';
import { multiHoopRehoopLayout } from '../machine-export/rehoop-layout';
import { exportPlans } from '../machine-export/export-plans';
import { pagePlanFetch } from '../preview/page-plan-slots';
import { currentSnapshot, requestIthPackage } from '../engine/stitch-job-requests';
import { type ViewStore, createViewStore } from '../editor/view-store';
import { type StitchExport, createStitchExport } from '../machine-export/stitch-export';
import { stitchFileRoad } from '../machine-export/stitch-file-dispatch';
import { type RedworkRequestStore, createRedworkRequestStore } from '../editor/redwork-request';
import {
  type DensityHeatStore,
  type PositionComparisonStore,
  createDensityHeatStore,
  createPositionComparisonStore,
} from '../preview/density-heat-store';
import { type ColourPickStore, createColourPickStore } from '../controls/colour-picker/colour-pick';
import { type CalcFailureStore, createCalcFailureStore } from '../preview/calc-failures';
import { type JefStopNotice, createJefStopNotice } from '../machine-export/jef-stop-notice';
import { type ExportPhaseStore, createExportPhaseStore } from '../window/export-phase';

export interface WindowDocuments extends DocumentWindow {
  readonly saves: SaveClient;
  readonly exports: DesignExport;
  /** The exports of the stitch-file tab in front. */
  readonly stitchExports: StitchExport;
  /** The one export the design and stitch-file roads run at a time. */
  readonly exportPhase: ExportPhaseStore;
  /** The window's one notice before machine stops go into a JEF file, for both export roads. */
  readonly jefNotice: JefStopNotice;
  /** The window's design and stitch-file tabs together. */
  readonly tabs: TabRouter;
  /** How the window shows the design: viewport, stitch view, folded sections, multi-hoop view, … */
  readonly view: ViewStore;
  /** The open request of the window's redwork dialog. */
  readonly redwork: RedworkRequestStore;
  readonly heat: DensityHeatStore;
  readonly comparison: PositionComparisonStore;
  readonly colourPick: ColourPickStore;
  readonly failures: CalcFailureStore;
}

export interface WindowHandlers {
  notify(kind: ToastKind, text: string): void;
  askDesignName(): Promise<string | null>;
  /** A question of an export; true to go on. */
  askExport(question: ExportQuestion): Promise<boolean>;
}

let handlers: WindowHandlers = { notify: () => {}, askDesignName: async () => null, askExport: async () => false };
let session: Promise<WindowDocuments> | undefined;
// One page load restores once, also across retries of the start-up.
const restore = createSessionRestore();
// Files opened from outside may come before the session stands: their store is there from the start.
const openedFiles = createOpenedFilesStore();

export function connectWindow(next: WindowHandlers): void {
  handlers = next;
}

async function loadSession(): Promise<WindowDocuments> {
  const [{ loadCore }, { createEditorStore }, { editorEnv }, { createLocalUndoStore }] = await Promise.all([
    import('../engine/core'),
    import('../editor/store/editor-store'),
    import('../editor/store/editor-env'),
    import('../editor/store/local-undo'),
  ]);
  const core: Core = await loadCore();
  const tabs = createTabRouter();
  const editor: EditorStore = createEditorStore(editorEnv(core), { tabs, localUndo: createLocalUndoStore() });
  const stitchFiles = createStitchFileStore();
  reportStitchTabs(tabs, stitchFiles);
  installStitchEngine(core);
  const target: DocumentWindow = {
    core,
    editor,
    stitchFiles,
    storage: recoveryStorage,
    notify: (kind, text) => handlers.notify(kind, text),
  };
  setUnsavedChangesSource(() => editor.getState().anyDirty() || stitchFiles.getState().anyDirty());
  const askDesignName = () => handlers.askDesignName();
  // One nudge for both roads: a skip on either silences it on both.
  const nudge = createNameNudge(target, askDesignName);
  const exportPhase = createExportPhaseStore();
  const view = createViewStore();
  const failures = createCalcFailureStore();
  // Exports take the plan the preview cached and compile heavy designs in the stitch worker.
  const plans = exportPlans({ fetch: pagePlanFetch(core), failures, requestIthPackage });
  const jefNotice = createJefStopNotice();
  const exports = createDesignExport(target, {
    phase: exportPhase,
    nudge,
    confirmOversize: (hoop) => handlers.askExport({ kind: 'oversize', hoop }),
    confirmJefStops: (plan, format) => jefNotice.getState().request(format, plan),
    rehoopLayout: multiHoopRehoopLayout(core, view),
    plans,
    settings: currentSnapshot,
  });
  const stitchExports = createStitchExport(target, exportPhase, stitchFileRoad(core, stitchFiles, jefNotice, exportPhase));
  return {
    ...target,
    saves: createSaveClient(target, {
      askDesignName,
      nudge,
      // The picture the open dialog shows of a saved file.
      renderProjectPreview: (project) => renderProjectPreview(core, project.objects, project.palette),
      renderStitchPreview: (doc) => renderStitchPreview(doc.blocks),
    }),
    exports,
    stitchExports,
    exportPhase,
    jefNotice,
    tabs,
    view,
    redwork: createRedworkRequestStore(),
    heat: createDensityHeatStore(),
    comparison: createPositionComparisonStore(),
    colourPick: createColourPickStore(),
    failures,
  };
}

/** The window's documents, made once; a failed load is tried again by the next call. */
export function documentSession(): Promise<WindowDocuments> {
  session ??= loadSession().catch((error: unknown) => {
    session = undefined;
    throw error;
  });
  return session;
}

// Files opened from outside wait in their store until the session is back,
// so a restored tab never takes the place of one just opened.
function openFilesAsTheyCome(target: WindowDocuments): () => void {
  let opening = Promise.resolve();
  const openWaiting = () => {
    const files = takeOpenedFiles(openedFiles);
    if (files.length === 0) return;
    opening = opening.then(async () => {
      for (const file of files) await openOpenedFile(target, file);
    });
  };
  openWaiting();
  return openedFiles.subscribe(openWaiting);
}

/** Listens, once per page, for files opened from outside and keeps them for the window. */
export function startWindowOpenedFiles(): Promise<() => void> {
  return startOpenedFiles(openedFiles);
}

/** The start-up of the window's documents; answers the stop function. */
export function startDocuments(callbacks: SessionRecoveryCallbacks): () => void {
  // A page outside the desktop host (a plain browser) has no session to
  // come back to and nowhere to keep one: it starts as it is.
  if (!isNativeHost()) {
    callbacks.onRestored(false);
    return () => {};
  }
  let stopped = false;
  const stops: (() => void)[] = [];
  // The job functions load with the facade, after the window has shown.
  Promise.all([documentSession(), import('../engine/stitch-job-requests')]).then(
    ([target, { requestSatinStyles }]) => {
      if (stopped) return;
      stops.push(
        startSessionRecovery(
          target,
          { beginRecovery, migrateLegacySlots, restore, resolveSatinStyles: (objects) => requestSatinStyles(objects) },
          {
            ...callbacks,
            onRestored: (restored) => {
              stops.push(openFilesAsTheyCome(target));
              callbacks.onRestored(restored);
            },
          },
        ),
      );
    },
    (error: unknown) => {
      if (!stopped) callbacks.onFailed(error);
    },
  );
  return () => {
    stopped = true;
    for (const stop of stops) stop();
  };
}
