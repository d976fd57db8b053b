// What the document roads of one window work with: the page's core, the
// design and stitch-file tabs, the session storage and the window's toasts.
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import type { StitchFileStore } from '../stitch-files/stitch-file-store';
import type { RecoveryStorage } from './recovery-slots';

export type ToastKind = 'ok' | 'err';

export interface DocumentWindow {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly stitchFiles: StitchFileStore;
  readonly storage: RecoveryStorage;
  notify(kind: ToastKind, text: string): void;
}
