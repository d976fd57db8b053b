// The toolbar's Cancel and Delete. On a design, Cancel first ends a gesture the
// canvas is busy with (as Escape would), else drops the selection and the
// axis's; Delete removes what the Delete key would, the node tool's nodes when
// it offers them. On a stitch-file tab both act on the selected blocks.
import { useStore } from 'zustand';
import { deleteSelection } from '../view/delete-key';
import { selectionMenuExtra } from './menu-items';
import type { ShellContext } from '../window/shell-context';

export interface ToolbarSelection {
  readonly canCancel: boolean;
  readonly canDelete: boolean;
}

export function useToolbarSelection({ editor, view, stitchFiles }: ShellContext): ToolbarSelection {
  const stitchTab = useStore(stitchFiles, (s) => s.activeId !== null);
  const blocks = useStore(stitchFiles, (s) => (s.activeId === null ? 0 : (s.docs[s.activeId]?.selectedIds.length ?? 0)));
  const picked = useStore(editor, (s) => s.selection.length > 0 || s.imageSelected);
  const tab = useStore(editor, (s) => s.activeTabId);
  const axis = useStore(view, (s) => !!s.symmetryByTab[tab]?.selected && !!s.symmetryByTab[tab]?.axisId);
  const busy = useStore(view, (s) => s.canvasBusy);
  if (stitchTab) return { canCancel: blocks > 0, canDelete: blocks > 0 };
  return { canCancel: busy || picked || axis, canDelete: picked || axis };
}

const pressEscape = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));

export function toolbarCancel({ editor, view, stitchFiles }: ShellContext, escape: () => void = pressEscape): void {
  if (stitchFiles.getState().activeId !== null) return stitchFiles.getState().setSelection([]);
  if (view.getState().canvasBusy) return escape();
  const state = editor.getState();
  state.setSelection([]);
  if (view.getState().symmetryByTab[state.activeTabId]?.selected) view.getState().setSymmetryView(state.activeTabId, { selected: false });
}

export function toolbarDelete({ editor, view, stitchFiles }: ShellContext): void {
  if (stitchFiles.getState().activeId !== null) return stitchFiles.getState().removeSelected();
  const extra = selectionMenuExtra(view);
  if (extra.onDeleteNodes) return extra.onDeleteNodes();
  deleteSelection(editor, view);
}
