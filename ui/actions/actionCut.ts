import { withCommand } from './keys';
import { register } from './registry';

export const actionCut = register({
  name: 'cut',
  label: 'ctx.cut',
  perform: (context) => context.editor.getState().cutSelection(),
  keyTest: (event, context) => withCommand(event, 'x') && context.editor.getState().selection.length > 0,
});
