// What Delete (or Backspace) removes on the canvas: the tab's symmetry axis
// when it alone is selected in the symmetry view (its view reset once the
// axis is gone), else the selected unlocked objects.
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import { selectedUnlockedIds } from './canvas-geometry';
import { deleteAxis } from './symmetry/symmetry-view';

/** True when the key removed something or was meant for the axis. */
export function routeDeleteKey(editor: EditorStore, view: ViewStore): boolean {
  const state = editor.getState();
  const tab = state.activeTabId;
  const symmetry = view.getState().symmetryByTab[tab];
  if (state.selection.length === 0 && !state.imageSelected && symmetry?.selected && symmetry.axisId) {
    deleteAxis({ editor, view }, symmetry.axisId);
    return true;
  }
  // With the node tool the key belongs to the selected nodes, not to the objects.
  if (state.activeTool === 'node') return false;
  const ids = selectedUnlockedIds(state.project, state.selection);
  if (ids.length === 0) return false;
  state.removeObjects(ids);
  return true;
}
