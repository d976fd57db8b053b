import { KeyScope } from './action';
import { withCommand } from './keys';
import { register } from './registry';

export const actionSaveAs = register({
  name: 'saveAs',
  label: 'toolbar.saveAs',
  perform: (context) => context.save('saveAs'),
  keyTest: (event) => withCommand(event, 's', 'shift'),
  keyScope: KeyScope.Window,
});
