import { withCommand } from './keys';
import { notAvailable } from './not-available';
import { register } from './registry';

export const actionDuplicate = register({
  name: 'duplicate',
  label: 'ctx.duplicate',
  perform: notAvailable,
  keyTest: (event, context) => withCommand(event, 'd') && context.editor.getState().selection.length > 0,
});
