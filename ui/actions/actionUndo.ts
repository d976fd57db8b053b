import { withCommand } from './keys';
import { register } from './registry';

export const actionUndo = register({
  name: 'undo',
  label: 'toolbar.undoTitle',
  perform: (context) => context.editor.getState().routeUndo(),
  keyTest: (event) => withCommand(event, 'z'),
});
