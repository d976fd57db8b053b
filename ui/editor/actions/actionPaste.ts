import { withCommand } from './keys';
import { notAvailable } from './not-available';
import { register } from './registry';

export const actionPaste = register({
  name: 'paste',
  label: 'ctx.paste',
  perform: notAvailable,
  keyTest: (event, context) => withCommand(event, 'v') && context.editor.getState().clipboard !== null,
});
