// Which context-menu events open a menu. Touch and pen raise them after a
// long hold, which has its own meaning on the canvas, so only a mouse (or
// the context-menu key, or Shift+F10) opens the menu.
interface ContextEvent {
  readonly sourceCapabilities?: { readonly firesTouchEvents?: boolean } | null;
  readonly pointerType?: string;
}

export interface ContextMenuGate {
  onPointerDownCapture(event: { readonly pointerType: string }): void;
  onKeyDownCapture(event: { readonly key: string; readonly shiftKey: boolean }): void;
  allows(event: ContextEvent): boolean;
}

export function contextMenuGate(touchFirst: () => boolean): ContextMenuGate {
  let recorded: string | null = null;
  return {
    onPointerDownCapture: (event) => {
      recorded = event.pointerType;
    },
    onKeyDownCapture: (event) => {
      if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) recorded = 'mouse';
    },
    allows: (event) => {
      if (event.sourceCapabilities?.firesTouchEvents) return false;
      const type = recorded ?? event.pointerType ?? null;
      if (type === null) return !touchFirst();
      return type === 'mouse';
    },
  };
}
