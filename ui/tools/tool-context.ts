// What a canvas tool may reach while it runs: the stores it edits, the
// engine, the objects' bounds and the screen scale. A tool commits through
// the editor store (one gesture, one commit) and shows what it is doing
// through the gesture store, which the canvas draws and clears.
import type { Core } from '../engine/core';
import type { EditorSettings } from '../editor/store/editor-env';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import type { Box } from '../model/path';
import type { GestureStore } from '../view/gesture-store';

export interface ToolContext {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly gesture: GestureStore;
  /** The settings drawn objects take their defaults from. */
  readonly settings: Pick<EditorSettings, 'satinDefaults' | 'fillDefaults' | 'freehandSmoothing' | 'runningDefaults'>;
  /** Bounds of every object of the shown tab, by id. */
  boxes(): ReadonlyMap<string, Box>;
  /** Millimetres that one screen pixel covers at the current zoom. */
  mmPerPixel(): number;
  /** Shows a toast, where the canvas has a window to show it in. */
  notify?(kind: 'ok' | 'err', text: string): void;
}
