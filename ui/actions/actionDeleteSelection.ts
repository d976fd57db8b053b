import { routeDeleteKey } from '../view/delete-key';
import { plainKey } from './keys';
import { register } from './registry';

// The canvas takes the same keys: both go through one rule, so a locked
// object stays whichever of the two listeners sees the key first.
export const actionDeleteSelection = register({
  name: 'deleteSelection',
  label: 'toolbar.deleteSel',
  perform: (context) => {
    routeDeleteKey(context.editor, context.view);
  },
  keyTest: (event, context) => {
    const state = context.editor.getState();
    return plainKey(event, 'Delete', 'Backspace') && state.activeTool === 'select' && state.selection.length > 0;
  },
});
