import { withCommand } from './keys';
import { register } from './registry';

export const actionDuplicate = register({
  name: 'duplicate',
  label: 'ctx.duplicate',
  perform: (context) => context.editor.getState().duplicateSelection(),
  keyTest: (event, context) => withCommand(event, 'd') && context.editor.getState().selection.length > 0,
});
