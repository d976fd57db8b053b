// What a tool puts in the context bar's row, read from the tool's own state.
// The canvas fills the bar from the registry and never reaches into a tool;
// a tool's context-menu entries are `ToolMenuOptions` in ui/editor/menu-options.ts.

/** What the active tool tells the context bar from its own state, and how it runs the bar's commands. */
export interface ToolBarState {
  readonly nodeCanConnect?: boolean;
  /** The cover gap the node selection offers, when it offers one. */
  readonly coverGap?: { readonly active: boolean } | null;
  run(key: string): void;
}
