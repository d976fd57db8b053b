// What the canvas's context menu offers beyond the object commands it reads
// from the editor: entries only the caller can run (rename, zoom, the grid
// duplicate dialog) and the active tool's own. The view store carries the
// canvas's set to the window's menus, which is why these sit below both.

/** The entries the active tool adds to the context menu (the node tool's commands). */
export interface ToolMenuOptions {
  readonly onSetStart?: () => void;
  readonly onToggleSmooth?: () => void;
  readonly connectNodes?: { readonly available: boolean; readonly onRun: () => void };
  readonly onOpenNode?: () => void;
  readonly onDeleteNodes?: () => void;
  readonly coverGap?: { readonly active: boolean; readonly onToggle: () => void };
}

/** Entries without their option stay out of the menu. */
export interface CanvasMenuOptions extends ToolMenuOptions {
  readonly onRename?: () => void;
  readonly onGridDuplicate?: () => void;
  readonly onZoom?: () => void;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
}
