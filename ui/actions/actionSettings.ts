import { register } from './registry';

export const actionSettings = register({
  name: 'settings',
  label: 'settings.menu',
  perform: (context) => context.openDialog({ kind: 'settings' }),
});
