import { withCommand } from './keys';
import { register } from './registry';

export const actionSelectAll = register({
  name: 'selectAll',
  label: 'ctx.selectAll',
  perform: (context) => context.editor.getState().selectAll(),
  keyTest: (event) => withCommand(event, 'a'),
});
