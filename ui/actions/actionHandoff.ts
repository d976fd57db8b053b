import { register } from './registry';

export const actionHandoff = register({
  name: 'handoff',
  label: 'handoff.title',
  perform: (context) => context.openDialog({ kind: 'handoff' }),
});
