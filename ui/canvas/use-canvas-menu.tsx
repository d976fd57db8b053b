// The canvas's context menu: a right click (or the context-menu key) with
// the select or node tool picks the object under the pointer, or the
// background image, and opens the object commands there. Touch and pen
// holds are gated out; they have the long press.
import { type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, useCallback, useEffect, useMemo, useState } from 'react';
import { ContextMenuPopup, type MenuItem } from '../controls/ContextMenuPopup';
import type { EditorStore } from '../editor/store/editor-store';
import { isTouchPrimary } from '../host/platform';
import { translate } from '../messages/i18n';
import type { Point } from '../model/path';
import { canvasMenuEntries } from './canvas-menu';
import { contextMenuGate } from './context-menu-gate';

interface CanvasMenuSetup {
  readonly editor: EditorStore;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
  readonly onZoom: () => void;
  /** The design point under a client point. */
  readonly designPointAt: (clientX: number, clientY: number) => Point | null;
}

function insideImage(editor: EditorStore, p: Point | null): boolean {
  const image = editor.getState().project.image;
  return !!p && !!image?.visible && p.x >= image.xMm && p.x <= image.xMm + image.widthMm && p.y >= image.yMm && p.y <= image.yMm + image.heightMm;
}

export function useCanvasMenu({ editor, notify, onZoom, designPointAt }: CanvasMenuSetup) {
  const gate = useMemo(() => contextMenuGate(isTouchPrimary), []);
  const [open, setOpen] = useState<{ x: number; y: number; entries: MenuItem[] } | null>(null);
  const close = useCallback(() => setOpen(null), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => gate.onKeyDownCapture(event);
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [gate]);

  const onPointerDownCapture = useCallback((event: ReactPointerEvent) => gate.onPointerDownCapture(event), [gate]);

  const onContextMenu = useCallback(
    (event: ReactMouseEvent) => {
      event.preventDefault();
      const state = editor.getState();
      const native = event.nativeEvent as MouseEvent & { sourceCapabilities?: { firesTouchEvents?: boolean } };
      if ((state.activeTool !== 'select' && state.activeTool !== 'node') || !gate.allows(native)) return;
      const hit = (event.target as Element).closest<SVGElement>('[data-hit]')?.dataset.hit;
      const object = hit ? state.project.objects.find((o) => o.id === hit) : undefined;
      if (object && !state.selection.includes(object.id)) state.setSelection([object.id]);
      if (!object && state.activeTool === 'select' && insideImage(editor, designPointAt(event.clientX, event.clientY))) state.selectImage();
      const entries: MenuItem[] = editor.getState().imageSelected
        ? [{ label: translate('ctx.centerImage'), onClick: () => editor.getState().centerImage() }]
        : canvasMenuEntries(editor, { onZoom, notify });
      setOpen({ x: event.clientX, y: event.clientY, entries });
    },
    [designPointAt, editor, gate, notify, onZoom],
  );

  const menu = open && <ContextMenuPopup x={open.x} y={open.y} entries={open.entries} onClose={close} />;
  return { onPointerDownCapture, onContextMenu, menu };
}
