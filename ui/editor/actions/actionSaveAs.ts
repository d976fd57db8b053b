import { SaveTarget, saveDesign } from '../../shell/save';
import { KeyScope } from './action';
import { withCommand } from './keys';
import { register } from './registry';

export const actionSaveAs = register({
  name: 'saveAs',
  label: 'toolbar.saveAs',
  perform: (context) => void saveDesign(context, SaveTarget.AskForFile),
  keyTest: (event) => withCommand(event, 's', 'shift'),
  keyScope: KeyScope.Window,
});
