// The keys of a stitch-file tab in front. The window's design keys stand
// back while it is (actions/keyboard.ts), so these are its own: undo and
// redo of the tab's history, Escape clears the selection, Delete and
// Backspace remove the selected blocks, Ctrl+V pastes the design
// clipboard's objects as live shapes. Nothing is taken while a field has
// the typing or a dialog or colour picker is open.
import { useEffect } from 'react';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import { isTyping } from '../../actions/keyboard';
import { useShellContext } from '../../window/shell-context';
import { pasteIntoStitchDocument } from '../stitch-edit-items';

const blocked = () => document.querySelector('.modal-backdrop, .colorpick') !== null;

export function stitchKeyAction(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>): 'undo' | 'redo' | 'clear' | 'remove' | 'paste' | null {
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (mod && key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (mod && key === 'y') return 'redo';
  if (mod && key === 'v' && !event.shiftKey) return 'paste';
  if (mod) return null;
  if (event.key === 'Escape') return 'clear';
  if (event.key === 'Delete' || event.key === 'Backspace') return 'remove';
  return null;
}

export function useStitchKeys(stitchFiles: StitchFileStore): void {
  const context = useShellContext();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isTyping(event.target) || blocked()) return;
      const action = stitchKeyAction(event);
      if (!action) return;
      const files = stitchFiles.getState();
      if (!files.active()) return;
      if (action === 'paste') {
        if (pasteIntoStitchDocument(context)) event.preventDefault();
        return;
      }
      event.preventDefault();
      // Through the tab router, which hands undo to the tab in front.
      if (action === 'undo') context.editor.getState().routeUndo();
      else if (action === 'redo') context.editor.getState().routeRedo();
      else if (action === 'clear') files.setSelection([]);
      else files.removeSelected();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [stitchFiles, context]);
}
