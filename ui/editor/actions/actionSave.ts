import { register } from './registry';

/** Ctrl+S (the Command key counts as Ctrl) without Shift or Alt. */
export const actionSave = register({
  name: 'save',
  label: 'toolbar.save',
  perform: (context) => context.save?.('save'),
  keyTest: (event) => (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 's',
});
