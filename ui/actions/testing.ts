// An action context over a real core and stores of the test's own, which
// records the toasts and dialogs the actions ask for.
import type { Core } from '../engine/core';
import type { DialogRequest, ToastKind } from '../window/shell-store';
import { createViewStore } from '../editor/view-store';
import { createRedworkRequestStore } from '../editor/redwork-request';
import { testEditor, testEnv } from '../editor/store/testing';
import type { ActionContext, DesignExportRequest, SaveMode } from '../window/action-context';
import type { RecoveryStorage } from '../window/recovery-slots';
import type { ShellContext } from '../window/shell-context';
import { createShellStore } from '../window/shell-store';
import { createExportPhaseStore } from '../window/export-phase';
import { createJefStopNotice } from '../machine-export/jef-stop-notice';
import { createPlanStore } from '../preview/plan-store';
import { createDesignCheckStore } from '../preview/design-checks';
import { createDensityHeatStore, createPositionComparisonStore } from '../preview/density-heat-store';
import { createCalcFailureStore } from '../preview/calc-failures';
import { createColourPickStore } from '../controls/colour-picker/colour-pick';

export interface RecordingContext extends ActionContext {
  readonly toasts: { kind: ToastKind; text: string }[];
  readonly dialogs: DialogRequest[];
  readonly saves: SaveMode[];
  readonly exports: DesignExportRequest[];
}

export function testActionContext(core: Core): RecordingContext {
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const toasts: RecordingContext['toasts'] = [];
  const dialogs: DialogRequest[] = [];
  const saves: SaveMode[] = [];
  const exports: DesignExportRequest[] = [];
  return {
    core,
    editor,
    stitchFiles,
    view: createViewStore(),
    redwork: createRedworkRequestStore(),
    storage: memoryStorage(),
    toasts,
    dialogs,
    saves,
    exports,
    save: (mode) => void saves.push(mode),
    exportDesign: (request) => void exports.push(request),
    notify: (kind, text) => void toasts.push({ kind, text }),
    openDialog: (request) => void dialogs.push(request),
  };
}

/** Session slots kept in memory, as the page keeps them before the host mirrors them. */
export function memoryStorage(): RecoveryStorage {
  const slots = new Map<string, string>();
  return {
    getItem: (slot) => slots.get(slot) ?? null,
    setItem: (slot, text) => void slots.set(slot, text),
    removeItem: (slot) => void slots.delete(slot),
  };
}

/** The window's whole context over `testActionContext`, every store fresh. */
export function testShellContext(core: Core): RecordingContext & ShellContext {
  return {
    ...testActionContext(core),
    shell: createShellStore(),
    plans: createPlanStore(),
    checks: createDesignCheckStore(),
    heat: createDensityHeatStore(),
    comparison: createPositionComparisonStore(),
    colourPick: createColourPickStore(),
    failures: createCalcFailureStore(),
    exportPhase: createExportPhaseStore(),
    jefNotice: createJefStopNotice(() => null),
  };
}
