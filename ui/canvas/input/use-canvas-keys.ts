// The canvas's keys: Space held for panning, Escape and Enter for the tool
// (Escape first drops a waiting radial pick), 0 and F for the view fits,
// Delete, the tool's own keys, and the arrow nudges of the selection.
import { useEffect, useState } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { type StateNode, toolSpec } from '../../tools';
import { arrowNudge, canvasKeysAllowed } from '../canvas-input';
import { selectedUnlockedIds } from '../../view/canvas-geometry';
import { anyPickPending, pendingPicks } from '../canvas-hints';
import { routeDeleteKey } from '../../view/delete-key';
import type { ViewFits } from './use-view-fits';

export interface CanvasKeysSetup {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly machine: StateNode | null;
  readonly cancelTool: () => void;
  readonly fits: Pick<ViewFits, 'fitEverything' | 'zoomToSelection'>;
}

/** Listens on the window while the canvas is there; answers whether Space is held. */
export function useCanvasKeys({ editor, view, machine, cancelTool, fits }: CanvasKeysSetup): boolean {
  const [spaceHeld, setSpaceHeld] = useState(false);
  const { fitEverything, zoomToSelection } = fits;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!canvasKeysAllowed(event.target)) return;
      const state = editor.getState();
      if (event.key === ' ') {
        event.preventDefault();
        setSpaceHeld(true);
        return;
      }
      if (event.key === 'Escape' && anyPickPending(pendingPicks(view.getState()))) {
        // Choosing no radial pivot drops every waiting pick with it.
        view.getState().setPendingRadialPick(null);
        return;
      }
      if (event.key === 'Escape' && machine) {
        cancelTool();
        return;
      }
      if (event.key === 'Enter' && machine) {
        machine.complete();
        return;
      }
      const plain = !event.ctrlKey && !event.metaKey && !event.altKey && !event.repeat;
      if (plain && event.key === '0') return fitEverything();
      if (plain && (event.key === 'f' || event.key === 'F')) return zoomToSelection();
      const deleteKey = event.key === 'Delete' || event.key === 'Backspace';
      if (deleteKey && routeDeleteKey(editor, view)) {
        event.preventDefault();
        return;
      }
      // What the tool does with a key (the node tool's Delete and B) comes after the axis.
      const bare = !event.ctrlKey && !event.metaKey && !event.altKey;
      if (bare && machine && toolSpec(state.activeTool)?.onKey?.(machine, event.key)) {
        event.preventDefault();
        return;
      }
      if (deleteKey) return;
      if (state.activeTool !== 'select' || selectedUnlockedIds(state.project, state.selection).length === 0) return;
      const nudge = arrowNudge(event.key, event.shiftKey, event.altKey);
      if (nudge) {
        event.preventDefault();
        state.translateSelection(nudge.x, nudge.y);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === ' ') setSpaceHeld(false);
    };
    const onBlur = () => setSpaceHeld(false);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      window.removeEventListener('blur', onBlur);
    };
  }, [cancelTool, editor, fitEverything, machine, view, zoomToSelection]);
  return spaceHeld;
}
