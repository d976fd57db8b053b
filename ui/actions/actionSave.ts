import { KeyScope } from './action';
import { withCommand } from './keys';
import { register } from './registry';

export const actionSave = register({
  name: 'save',
  label: 'toolbar.save',
  perform: (context) => context.save('save'),
  keyTest: (event) => withCommand(event, 's'),
  keyScope: KeyScope.Window,
});
