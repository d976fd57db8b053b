import { register } from './registry';

export const actionAbout = register({
  name: 'about',
  label: 'about.menu',
  perform: (context) => context.openDialog({ kind: 'about' }),
});
