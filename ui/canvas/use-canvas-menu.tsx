// The canvas's context menu: a right click (or the context-menu key) with
// the select or node tool picks the object under the pointer, or the
// background image, and opens the object commands there. Touch and pen
// context-menu events are gated out; with the hold setting on, holding a
// finger or pen still opens the menu instead.
import { type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { ContextMenuPopup, type MenuItem } from '../controls/ContextMenuPopup';
import type { EditorStore } from '../editor/store/editor-store';
import type { RedworkRequestStore } from '../editor/redwork-request';
import type { ViewStore } from '../editor/view-store';
import { settingsStore } from '../model/settings/settings-store';
import { isTouchPrimary } from '../host/platform';
import { translate } from '../messages/i18n';
import type { Point } from '../model/path';
import type { ToolMenuOptions } from '../editor/menu-options';
import { canvasMenuEntries } from './canvas-menu';
import { contextMenuGate } from './context-menu-gate';
import { longPress } from './long-press';
import { onCanvasControl } from './input/pointer-events';

interface CanvasMenuSetup {
  readonly editor: EditorStore;
  readonly redwork: RedworkRequestStore;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
  readonly onZoom: () => void;
  readonly view: ViewStore;
  /** Calls off the running gesture, as a pointer cancel does. */
  readonly cancelGesture: () => void;
  /** The design point under a client point. */
  readonly designPointAt: (clientX: number, clientY: number) => Point | null;
  /** The active tool's own entries, read after the pressed object was selected. */
  readonly toolOptions?: () => ToolMenuOptions;
}

function insideImage(editor: EditorStore, p: Point | null): boolean {
  const image = editor.getState().project.image;
  return !!p && !!image?.visible && p.x >= image.xMm && p.x <= image.xMm + image.widthMm && p.y >= image.yMm && p.y <= image.yMm + image.heightMm;
}

export function useCanvasMenu({ editor, redwork, view, notify, onZoom, cancelGesture, designPointAt, toolOptions }: CanvasMenuSetup) {
  const gate = useMemo(() => contextMenuGate(isTouchPrimary), []);
  const [open, setOpen] = useState<{ x: number; y: number; entries: MenuItem[] } | null>(null);
  const close = useCallback(() => setOpen(null), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => gate.onKeyDownCapture(event);
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [gate]);

  const openAt = useCallback(
    (clientX: number, clientY: number, target: Element) => {
      const state = editor.getState();
      const hit = target.closest<SVGElement>('[data-hit]')?.dataset.hit;
      const object = hit ? state.project.objects.find((o) => o.id === hit) : undefined;
      if (object && !state.selection.includes(object.id)) state.setSelection([object.id]);
      if (!object && state.activeTool === 'select' && insideImage(editor, designPointAt(clientX, clientY))) state.selectImage();
      const entries: MenuItem[] = editor.getState().imageSelected
        ? [{ label: translate('ctx.centerImage'), onClick: () => editor.getState().centerImage() }]
        : canvasMenuEntries(editor, redwork, { onZoom, notify, ...toolOptions?.() });
      setOpen({ x: clientX, y: clientY, entries });
    },
    [designPointAt, editor, notify, onZoom, toolOptions],
  );

  const onContextMenu = useCallback(
    (event: ReactMouseEvent) => {
      event.preventDefault();
      const { activeTool } = editor.getState();
      const native = event.nativeEvent as MouseEvent & { sourceCapabilities?: { firesTouchEvents?: boolean } };
      if ((activeTool === 'select' || activeTool === 'node') && gate.allows(native)) openAt(event.clientX, event.clientY, event.target as Element);
    },
    [editor, gate, openAt],
  );

  // A hold opens the menu where a right click would, once the gesture it began is called off.
  const tool = useStore(editor, (s) => s.activeTool);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const holdSetting = useStore(settingsStore, (s) => s.holdContextMenu);
  const fingerDraws = useStore(view, (s) => s.fingerDraws);
  const enabled = holdSetting && (tool === 'select' || tool === 'node');
  const scope = `${tabId}/${tool}/${fingerDraws}`;
  const latest = useRef({ openAt, cancelGesture });
  latest.current = { openAt, cancelGesture };
  const hold = useMemo(
    () =>
      longPress(false, '', (info) => {
        latest.current.cancelGesture();
        latest.current.openAt(info.x, info.y, info.target);
      }),
    [],
  );
  useEffect(() => hold.update(enabled, scope), [enabled, hold, scope]);
  useEffect(() => {
    const off = () => hold.cancel();
    const onVisibility = () => document.hidden && hold.cancel();
    window.addEventListener('blur', off);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      hold.cancel();
      window.removeEventListener('blur', off);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [hold]);

  const onPointerDownCapture = useCallback(
    (event: ReactPointerEvent) => {
      gate.onPointerDownCapture(event);
      // A control keeps its own press: a menu opened under a slow tap on the modifier bar would
      // take the click the button waits for, and the tap would be lost.
      if (onCanvasControl(event.target)) hold.cancel();
      else hold.start(event);
    },
    [gate, hold],
  );
  const holdHandlers = {
    onPointerMoveCapture: (event: ReactPointerEvent) => hold.move(event),
    onPointerUpCapture: (event: ReactPointerEvent) => hold.end(event),
    onPointerCancelCapture: () => hold.cancel(),
  };

  const menu = open && <ContextMenuPopup x={open.x} y={open.y} entries={open.entries} onClose={close} />;
  return { onPointerDownCapture, onContextMenu, holdHandlers, cancelHold: hold.cancel, menu };
}
