import { plainKey } from './keys';
import { register } from './registry';

export const actionDeleteSelection = register({
  name: 'deleteSelection',
  label: 'toolbar.deleteSel',
  perform: (context) => {
    const state = context.editor.getState();
    if (state.selection.length > 0) state.removeObjects(state.selection);
  },
  keyTest: (event, context) => {
    const state = context.editor.getState();
    return plainKey(event, 'Delete', 'Backspace') && state.activeTool === 'select' && state.selection.length > 0;
  },
});
