// An action context over a real core and stores of the test's own, which
// records the toasts and dialogs the actions ask for.
import type { Core } from '../../engine/core';
import type { DialogRequest, ToastKind } from '../../shell/shell-store';
import { createViewStore } from '../view-store';
import { testEditor, testEnv } from '../store/testing';
import type { ActionContext } from './action';

export interface RecordingContext extends ActionContext {
  readonly toasts: { kind: ToastKind; text: string }[];
  readonly dialogs: DialogRequest[];
}

export function testActionContext(core: Core): RecordingContext {
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const toasts: RecordingContext['toasts'] = [];
  const dialogs: DialogRequest[] = [];
  return {
    core,
    editor,
    stitchFiles,
    view: createViewStore(),
    toasts,
    dialogs,
    notify: (kind, text) => void toasts.push({ kind, text }),
    openDialog: (request) => void dialogs.push(request),
  };
}
