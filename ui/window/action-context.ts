// What an editor command may reach in its window. The window layer holds
// it so that the roads below the commands can be handed the same context.
import type { Core } from '../engine/core';
import type { MachineFormat } from '../engine/operations/machine';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import type { RedworkRequestStore } from '../editor/redwork-request';
import type { StitchFileStore } from '../stitch-files/stitch-file-store';
import type { RecoveryStorage } from './recovery-slots';
import type { DialogRequest, ToastKind } from './shell-store';

/** One export of the design tab in front. */
export type DesignExportRequest =
  | { readonly kind: 'format'; readonly format: MachineFormat }
  | { readonly kind: 'all' }
  | { readonly kind: 'rehoop'; readonly format: MachineFormat }
  | { readonly kind: 'vector'; readonly vector: VectorKind };

/** The vector drawings of a design: no plan, and the hoop plays no part. */
export type VectorKind = 'svg' | 'dxf';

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
  /** The open request of the redwork dialog. */
  readonly redwork: RedworkRequestStore;
}
