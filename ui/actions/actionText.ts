import { plainKeyOnce } from './keys';
import { register } from './registry';

export const actionText = register({
  name: 'text',
  label: 'tool.text',
  perform: (context) => context.openDialog({ kind: 'text' }),
  keyTest: (event) => plainKeyOnce(event, '8', 't'),
});
