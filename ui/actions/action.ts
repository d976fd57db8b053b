/**
 * An editor command, reached from a menu, a button or a key. Each lives in a
 * file of its own and registers itself; the menus show `label` and the
 * keyboard road runs the first action whose `keyTest` takes the key.
 *
 *   export const actionAbout = register({
 *     name: 'about',
 *     label: 'about.menu',
 *     perform: (context) => context.openDialog({ kind: 'about' }),
 *   });
 */
import type { MessageKey } from '../messages/i18n';
import type { ActionContext } from '../window/action-context';

/** Where an action's key works. */
export enum KeyScope {
  /** Only on the design: not while typing, not over a modal, a start-up screen or a colour picker, not on a stitch-file tab. */
  Design,
  /** Also while typing and on a stitch-file tab; only a modal holds it back. */
  Window,
}

export interface Action {
  /** Unique among the registered actions; the menus' item key. */
  readonly name: string;
  readonly label: MessageKey;
  perform(context: ActionContext): void;
  /** True for the key presses that run the action; absent for actions without a key. */
  keyTest?(event: KeyboardEvent, context: ActionContext): boolean;
  /** Design unless given. */
  readonly keyScope?: KeyScope;
}
