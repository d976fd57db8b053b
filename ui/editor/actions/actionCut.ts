import { withCommand } from './keys';
import { notAvailable } from './not-available';
import { register } from './registry';

export const actionCut = register({
  name: 'cut',
  label: 'ctx.cut',
  perform: notAvailable,
  keyTest: (event, context) => withCommand(event, 'x') && context.editor.getState().selection.length > 0,
});
