// The stitch-file canvas's context menu: a right click (or the context-menu
// key) picks the block under the pointer and opens the block commands there
// while blocks are selected. Touch and pen context-menu events are gated out;
// with the hold setting on, a finger or pen held still opens it instead.
import { type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { ContextMenuPopup, type MenuItem as PopupItem } from '../../controls/ContextMenuPopup';
import { contextMenuGate } from '../../canvas/context-menu-gate';
import { longPress } from '../../canvas/long-press';
import { isTouchPrimary } from '../../host/platform';
import { settingsStore } from '../../model/settings/settings-store';
import { translate } from '../../messages/i18n';
import type { ShellContext } from '../../window/shell-context';
import type { MenuItem } from '../Menu';
import { stitchEditItems } from '../stitch-edit-items';

/** The window menu's block commands that the canvas offers, in this order. */
const CANVAS_ENTRIES = ['dissolve', 'resize', null, 'delete'] as const;

/** The canvas menu's entries: the same commands as the window's Edit menu, so both act alike. */
export function stitchCanvasEntries(items: readonly (MenuItem | null)[]): PopupItem[] {
  const byKey = new Map(items.flatMap((item) => (item ? [[item.key, item] as const] : [])));
  return CANVAS_ENTRIES.flatMap((key): PopupItem[] => {
    if (key === null) return [null];
    const item = byKey.get(key);
    if (!item) return [];
    const label = typeof item.label === 'string' ? translate(item.label) : item.label.text;
    return [{ label, onClick: item.onSelect, disabled: item.disabled, danger: item.danger }];
  });
}

interface MenuSetup {
  readonly context: ShellContext;
  readonly openResize: (ids: readonly string[]) => void;
  /** The block under a client point, selected alone unless it is already selected. */
  readonly pickAt: (clientX: number, clientY: number) => void;
  /** Calls off the tool's running gesture, as a pointer cancel does. */
  readonly cancelGesture: () => void;
}

export function useStitchCanvasMenu({ context, openResize, pickAt, cancelGesture }: MenuSetup) {
  const gate = useMemo(() => contextMenuGate(isTouchPrimary), []);
  const [open, setOpen] = useState<{ x: number; y: number; entries: PopupItem[] } | null>(null);
  const close = useCallback(() => setOpen(null), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => gate.onKeyDownCapture(event);
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [gate]);

  const latest = useRef({ context, openResize, pickAt, cancelGesture });
  latest.current = { context, openResize, pickAt, cancelGesture };
  const openAt = useCallback((clientX: number, clientY: number) => {
    const { context: ctx, openResize: resize, pickAt: pick } = latest.current;
    pick(clientX, clientY);
    const selected = ctx.stitchFiles.getState().active()?.selectedIds ?? [];
    if (selected.length === 0) return;
    setOpen({ x: clientX, y: clientY, entries: stitchCanvasEntries(stitchEditItems(ctx, () => resize(selected))) });
  }, []);

  const onContextMenu = useCallback(
    (event: ReactMouseEvent) => {
      event.preventDefault();
      const native = event.nativeEvent as MouseEvent & { sourceCapabilities?: { firesTouchEvents?: boolean } };
      if (gate.allows(native)) openAt(event.clientX, event.clientY);
    },
    [gate, openAt],
  );

  const holdSetting = useStore(settingsStore, (s) => s.holdContextMenu);
  const hold = useMemo(
    () =>
      longPress(false, '', (info) => {
        latest.current.cancelGesture();
        openAt(info.x, info.y);
      }),
    [openAt],
  );
  useEffect(() => hold.update(holdSetting, 'stitch-canvas'), [holdSetting, hold]);
  useEffect(() => () => hold.cancel(), [hold]);

  const handlers = {
    onPointerDownCapture: (event: ReactPointerEvent) => {
      gate.onPointerDownCapture(event);
      hold.start(event);
    },
    onPointerMoveCapture: (event: ReactPointerEvent) => hold.move(event),
    onPointerUpCapture: (event: ReactPointerEvent) => hold.end(event),
    onPointerCancelCapture: () => hold.cancel(),
    onContextMenu,
  };
  const menu = open && <ContextMenuPopup x={open.x} y={open.y} entries={open.entries} onClose={close} />;
  return { handlers, menu };
}
