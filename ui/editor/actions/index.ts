// Importing an action's file registers it: the order here is the order in
// which the keyboard road asks the actions' key tests.
export { actionNew } from './actionNew';
export { actionOpen } from './actionOpen';
export { actionHandoff } from './actionHandoff';
export { actionSave } from './actionSave';
export { actionSaveAs } from './actionSaveAs';
export { actionTestDonut } from './actionTestDonut';
export { actionTestMatrix } from './actionTestMatrix';
export { actionSettings } from './actionSettings';
export { actionShortcuts } from './actionShortcuts';
export { actionHelp } from './actionHelp';
export { actionAbout } from './actionAbout';
export { actionUndo } from './actionUndo';
export { actionRedo } from './actionRedo';
export { actionGroup } from './actionGroup';
export { actionUngroup } from './actionUngroup';
export { actionCopy } from './actionCopy';
export { actionCut } from './actionCut';
export { actionPaste } from './actionPaste';
export { actionDuplicate } from './actionDuplicate';
export { actionSelectAll } from './actionSelectAll';
export { actionClearSelection } from './actionClearSelection';
export { actionDeleteSelection } from './actionDeleteSelection';
export { toolActions, TOOL_KEYS } from './actionTools';
export { actionText } from './actionText';
export { type Action, type ActionContext, KeyScope, type SaveMode } from './action';
export { installActionKeys, isTyping } from './keyboard';
export { ActionRegistry, editorActions } from './registry';
