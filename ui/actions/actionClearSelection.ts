import { plainKey } from './keys';
import { register } from './registry';

/** Escape with the select tool; the other tools take Escape for their own gestures. */
export const actionClearSelection = register({
  name: 'clearSelection',
  label: 'toolbar.cancel',
  perform: (context) => context.editor.getState().setSelection([]),
  keyTest: (event, context) => plainKey(event, 'Escape') && context.editor.getState().activeTool === 'select',
});
