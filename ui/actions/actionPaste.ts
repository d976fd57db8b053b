import { withCommand } from './keys';
import { register } from './registry';

export const actionPaste = register({
  name: 'paste',
  label: 'ctx.paste',
  perform: (context) => context.editor.getState().pasteClipboard(),
  keyTest: (event, context) => withCommand(event, 'v') && context.editor.getState().clipboard !== null,
});
