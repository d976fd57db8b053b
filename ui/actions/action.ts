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
import type { Core } from '../engine/core';
import type { MessageKey } from '../messages/i18n';
import type { DesignExportRequest } from '../machine-export/design-export';
import type { RecoveryStorage } from '../documents/recovery-storage';
import type { StitchFileStore } from '../stitch-files/stitch-file-store';
import type { DialogRequest, ToastKind } from '../shell/shell-store';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';

/** Save writes to the front tab's file when it has one; Save as always asks. */
export type SaveMode = 'save' | 'saveAs';

/**
 * What an action may reach: the window's dialog and toast slots, the
 * editor's stores and the session storage (the recent designs). It is also
 * the document roads' window.
 */
export interface ActionContext {
  /** Shows the dialog in the window's slot, in place of any other. */
  openDialog(request: DialogRequest): void;
  notify(kind: ToastKind, text: string): void;
  /** Saves the front tab, a design or a stitch document. */
  save(mode: SaveMode): void;
  /** Exports the design tab in front: one format, all seven, or one file per hoop. */
  exportDesign(request: DesignExportRequest): void;
  readonly storage: RecoveryStorage;
  readonly core: Core;
  readonly editor: EditorStore;
  readonly stitchFiles: StitchFileStore;
  readonly view: ViewStore;
}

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
