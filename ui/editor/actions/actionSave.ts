import { SaveTarget, saveDesign } from '../../shell/save';
import { KeyScope } from './action';
import { withCommand } from './keys';
import { register } from './registry';

export const actionSave = register({
  name: 'save',
  label: 'toolbar.save',
  perform: (context) => void saveDesign(context, SaveTarget.KnownFile),
  keyTest: (event) => withCommand(event, 's'),
  keyScope: KeyScope.Window,
});
