import { withCommand } from './keys';
import { register } from './registry';

export const actionRedo = register({
  name: 'redo',
  label: 'toolbar.redoTitle',
  perform: (context) => context.editor.getState().routeRedo(),
  keyTest: (event) => withCommand(event, 'y') || withCommand(event, 'z', 'shift'),
});
