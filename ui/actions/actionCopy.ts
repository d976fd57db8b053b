import { withCommand } from './keys';
import { register } from './registry';

export const actionCopy = register({
  name: 'copy',
  label: 'ctx.copy',
  perform: (context) => context.editor.getState().copySelection(),
  keyTest: (event, context) => withCommand(event, 'c') && context.editor.getState().selection.length > 0,
});
