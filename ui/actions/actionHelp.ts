import { openHelpWindow } from '../host/help-window';
import { register } from './registry';

/** The manual in its own window; where there is none to be had, inside the main window. */
export const actionHelp = register({
  name: 'help',
  label: 'help.menu',
  perform: (context) => void openHelpWindow(() => context.openDialog({ kind: 'help' })),
});
