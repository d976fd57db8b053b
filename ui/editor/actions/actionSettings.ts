import { register } from './registry';

export const actionSettings = register({
  name: 'settings',
  label: 'settings.title',
  perform: (context) => context.openDialog('settings'),
});
