import { withCommand } from './keys';
import { register } from './registry';

export const actionGroup = register({
  name: 'group',
  label: 'objlist.group',
  perform: (context) => context.editor.getState().groupSelection(),
  keyTest: (event) => withCommand(event, 'g'),
});
