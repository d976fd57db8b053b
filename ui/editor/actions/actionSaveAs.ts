import { register } from './registry';

/** Ctrl+Shift+S (the Command key counts as Ctrl) without Alt. */
export const actionSaveAs = register({
  name: 'saveAs',
  label: 'toolbar.saveAs',
  perform: (context) => context.save?.('saveAs'),
  keyTest: (event) => (event.ctrlKey || event.metaKey) && !event.altKey && event.shiftKey && event.key.toLowerCase() === 's',
});
