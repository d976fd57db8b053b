import { withCommand } from './keys';
import { notAvailable } from './not-available';
import { register } from './registry';

// The clipboard of objects is not part of this build yet.
export const actionCopy = register({
  name: 'copy',
  label: 'ctx.copy',
  perform: notAvailable,
  keyTest: (event, context) => withCommand(event, 'c') && context.editor.getState().selection.length > 0,
});
