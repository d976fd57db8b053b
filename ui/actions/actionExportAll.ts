import { register } from './registry';

/** Export menu: the design in all seven formats into one folder. */
export const actionExportAll = register({
  name: 'all',
  label: 'toolbar.exportAll',
  perform: (context) => context.exportDesign({ kind: 'all' }),
});
