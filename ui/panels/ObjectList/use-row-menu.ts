// A row's context menu: the canvas's menu for the row's objects, which the
// row selects first unless they are all selected already. A finger's long
// press is the row's drag or range, never its menu. Rename asks the row to
// edit its name, counted so that asking twice renames twice.
import { type MouseEvent, useState } from 'react';
import { canvasMenuEntries } from '../../canvas/canvas-menu';
import type { MenuItem } from '../../controls/ContextMenuPopup';
import type { ShellContext } from '../../window/shell-context';
import { type ListRow, rowIds } from './object-rows';

export function useRowMenu(context: ShellContext, selected: ReadonlySet<string>) {
  const { editor } = context;
  const [menu, setMenu] = useState<{ x: number; y: number; entries: MenuItem[] } | null>(null);
  const [renameAsk, setRenameAsk] = useState<{ id: string; n: number } | null>(null);
  const openMenu = (row: ListRow, event: MouseEvent) => {
    const pointer = (event.nativeEvent as { pointerType?: string }).pointerType;
    if ((pointer && pointer !== 'mouse') || (event.target as Element).closest('.objlist-handle')) return;
    event.preventDefault();
    const ids = rowIds(row);
    if (!ids.every((id) => selected.has(id))) editor.getState().setSelection(ids);
    const onRename = row.kind === 'object' ? () => setRenameAsk((ask) => ({ id: row.object.id, n: (ask?.n ?? 0) + 1 })) : undefined;
    setMenu({ x: event.clientX, y: event.clientY, entries: canvasMenuEntries(editor, context.redwork, { onRename, notify: context.notify }) });
  };
  return { menu, closeMenu: () => setMenu(null), openMenu, renameAsk };
}
