import { withCommand } from './keys';
import { register } from './registry';

export const actionUngroup = register({
  name: 'ungroup',
  label: 'objlist.ungroup',
  perform: (context) => context.editor.getState().ungroupSelection(),
  keyTest: (event) => withCommand(event, 'g', 'shift'),
});
