// Selecting by the rows: a click (Shift for a range from the anchor, Ctrl
// or Cmd to toggle), and with fingers a range press and a swipe that adds
// or removes the rows it passes from the selection it started on.
import { type MouseEvent, useRef } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import { clickSelection } from './object-rows';

export function useListSelection(editor: EditorStore, visual: readonly string[], selection: readonly string[]) {
  const anchor = useRef<string | null>(null);
  const swipeBase = useRef<{ mode: 'add' | 'remove'; selection: readonly string[] } | null>(null);
  const select = (ids: readonly string[], event: MouseEvent) => {
    const toggle = event.ctrlKey || event.metaKey;
    const next = clickSelection(visual, selection, anchor.current, ids, { shift: event.shiftKey, toggle });
    anchor.current = next.anchor;
    editor.getState().setSelection(next.selection);
  };
  const touchSelection = {
    selectRange: (id: string) => editor.getState().setSelection(clickSelection(visual, selection, anchor.current, [id], { shift: true, toggle: false }).selection),
    swipeStart: (mode: 'add' | 'remove') => {
      swipeBase.current = { mode, selection };
    },
    swipeRange: (startId: string, currentId: string) => {
      const base = swipeBase.current;
      const a = visual.indexOf(startId);
      const b = visual.indexOf(currentId);
      if (!base || a < 0 || b < 0) return;
      const range = visual.slice(Math.min(a, b), Math.max(a, b) + 1);
      const next = base.mode === 'add' ? [...new Set([...base.selection, ...range])] : base.selection.filter((id) => !range.includes(id));
      editor.getState().setSelection(next);
    },
  };
  return { select, touchSelection };
}
