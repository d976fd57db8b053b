/**
 * An editor command, reached from a menu, a button or a key. Each lives in a
 * file of its own and registers itself; the menus show `label` and the
 * keyboard road runs the first action whose `keyTest` takes the key.
 *
 *   export const actionAbout = register({
 *     name: 'about',
 *     label: 'about.menu',
 *     perform: (context) => context.openDialog('about'),
 *   });
 */
import type { MessageKey } from '../../messages/i18n';
import type { DesignExportRequest } from '../../machine-export/design-export';

/** The dialogs that the window's one dialog slot shows; "help" is the manual inside the window. */
export type DialogKind = 'help' | 'about' | 'settings';

/** Save writes to the front tab's file when it has one; Save as always asks. */
export type SaveMode = 'save' | 'saveAs';

/** What an action may do to the window around the editor. */
export interface ActionContext {
  /** Shows the dialog in the window's slot, in place of any other. */
  openDialog(kind: DialogKind): void;
  /** Saves the front tab; absent until the window's documents are ready. */
  save?(mode: SaveMode): void;
  /** Exports the design tab in front; absent until the window's documents are ready. */
  exportDesign?(request: DesignExportRequest): void;
}

export interface Action {
  /** Unique among the registered actions; the menus' item key. */
  readonly name: string;
  readonly label: MessageKey;
  perform(context: ActionContext): void;
  /** True for the key presses that run the action; absent for actions without a key. */
  keyTest?(event: KeyboardEvent): boolean;
}
