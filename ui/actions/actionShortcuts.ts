import { register } from './registry';

export const actionShortcuts = register({
  name: 'shortcuts',
  label: 'shortcuts.title',
  perform: (context) => context.openDialog({ kind: 'shortcuts' }),
  keyTest: (event) => event.key === '?' && !event.repeat && !event.ctrlKey && !event.metaKey && !event.altKey,
});
