// What Delete (or Backspace) removes on the canvas: the tab's symmetry axis
// when it alone is selected in the symmetry view (its view reset once the
// axis is gone), else the background image when it is selected and not
// locked, else the selected unlocked objects.
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import { selectedUnlockedIds } from './canvas-geometry';
import { deleteAxis } from './symmetry-view';

/** True when the key removed something or was meant for the axis. */
export function routeDeleteKey(editor: EditorStore, view: ViewStore): boolean {
  // With the node tool the key belongs to the selected nodes, not to the objects.
  return deleteSelection(editor, view, editor.getState().activeTool === 'node' ? Objects.Kept : Objects.Removed);
}

export enum Objects {
  Removed,
  Kept,
}

/** What the toolbar's Delete removes, which is what the key does but for the node tool's say. */
export function deleteSelection(editor: EditorStore, view: ViewStore, objects = Objects.Removed): boolean {
  const state = editor.getState();
  const tab = state.activeTabId;
  const symmetry = view.getState().symmetryByTab[tab];
  if (state.selection.length === 0 && !state.imageSelected && symmetry?.selected && symmetry.axisId) {
    deleteAxis({ editor, view }, symmetry.axisId);
    return true;
  }
  if (state.imageSelected) {
    const image = state.project.image;
    if (image && !image.locked) state.setImage(null);
    return true;
  }
  if (objects === Objects.Kept) return false;
  const ids = selectedUnlockedIds(state.project, state.selection);
  if (ids.length === 0) return false;
  state.removeObjects(ids);
  return true;
}
