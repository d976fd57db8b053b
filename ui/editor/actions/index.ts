// Importing an action's file registers it: the order here is the order in
// which the keyboard road asks the actions' key tests.
export { actionHelp } from './actionHelp';
export { actionAbout } from './actionAbout';
export { actionSettings } from './actionSettings';
export { actionSave } from './actionSave';
export { actionSaveAs } from './actionSaveAs';
export { actionExportFormat } from './actionExportFormat';
export { actionExportAll } from './actionExportAll';
export { actionExportRehoop } from './actionExportRehoop';
export type { Action, ActionContext, DialogKind, SaveMode } from './action';
export { installActionKeys } from './keyboard';
export { ActionRegistry, editorActions } from './registry';
