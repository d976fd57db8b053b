// What a tool puts in the canvas's slots: entries of the context menu and
// the state of the context bar's row, read from the tool's own state. The
// canvas fills these slots from the registry and never reaches into a tool.

/** The entries the active tool adds to the context menu (the node tool's commands). */
export interface ToolMenuOptions {
  readonly onSetStart?: () => void;
  readonly onToggleSmooth?: () => void;
  readonly connectNodes?: { readonly available: boolean; readonly onRun: () => void };
  readonly onOpenNode?: () => void;
  readonly onDeleteNodes?: () => void;
  readonly coverGap?: { readonly active: boolean; readonly onToggle: () => void };
}

/** What the active tool tells the context bar from its own state, and how it runs the bar's commands. */
export interface ToolBarState {
  readonly nodeCanConnect?: boolean;
  /** The cover gap the node selection offers, when it offers one. */
  readonly coverGap?: { readonly active: boolean } | null;
  run(key: string): void;
}
