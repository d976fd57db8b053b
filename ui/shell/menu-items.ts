// The Edit and Export menus of a design tab. The Edit menu holds the canvas
// menu's commands for the current selection; the Export menu trades its
// single formats for one file per hoop while the layout spans several hoops.
import type { CanvasMenuOptions } from '../editor/menu-options';
import { canvasMenuEntries } from '../canvas/canvas-menu';
import type { MenuItem as PopupItem } from '../controls/ContextMenuPopup';
import { type Action, actionExportAll, actionExportFormat, actionExportRehoop, actionExportVector } from '../actions';
import { hasVisibleIth } from '../machine-export/ith-export';
import { type MenuItem, withDividers } from './Menu';
import type { ShellContext } from '../window/shell-context';

export function actionItem(context: ShellContext, action: Action, extra: Partial<MenuItem> = {}): Omit<MenuItem, 'dividerBefore'> {
  return { key: action.name, label: action.label, onSelect: () => action.perform(context), ...extra };
}

/** The canvas menu's entries as toolbar menu items, their separators as dividers. */
export function fromPopupEntries(entries: readonly PopupItem[]): MenuItem[] {
  return withDividers(
    entries.map((entry, i) =>
      entry === null ? null : { key: `entry-${i}`, label: { text: entry.label }, onSelect: entry.onClick, disabled: entry.disabled, danger: entry.danger },
    ),
  );
}

/**
 * What the canvas adds to the selection's commands (zoom, the node tool's
 * commands), published in the view as a function so that it is read when a
 * menu opens, with the nodes selected then.
 */
export function selectionMenuExtra(view: ShellContext['view']): CanvasMenuOptions {
  const extra = view.getState().selectionMenuExtra;
  if (typeof extra === 'function') return extra();
  return extra !== null && typeof extra === 'object' ? extra : {};
}

export function designEditItems(context: ShellContext): MenuItem[] {
  const options: CanvasMenuOptions = {
    ...selectionMenuExtra(context.view),
    notify: (kind, text) => context.notify(kind, text),
    onGridDuplicate: () => context.openDialog({ kind: 'grid' }),
  };
  return fromPopupEntries(canvasMenuEntries(context.editor, context.redwork, options));
}

export function exportItems(context: ShellContext, stitchTab: boolean, exporting: boolean): MenuItem[] {
  if (stitchTab) {
    // The tab's own background work would change the stitches under the export.
    const held = exporting || context.stitchFiles.getState().liveWorkBusy;
    const item = (action: Action) => actionItem(context, action, { disabled: held });
    // A stitch file lists EXP first, as the machines that read it expect.
    const formats = [...actionExportFormat.filter((a) => a.name === 'exp'), ...actionExportFormat.filter((a) => a.name !== 'exp')];
    return withDividers([
      ...formats.map(item),
      item(actionExportAll),
      null,
      worksheetItem('stitchWorksheet'),
    ]);
  }
  const item = (action: Action) => actionItem(context, action, { disabled: exporting });
  const machine = rehooping(context) ? actionExportRehoop.map(item) : [...actionExportFormat.map(item), item(actionExportAll)];
  return withDividers([...machine, null, ...actionExportVector.map(item), null, worksheetItem('worksheet')]);
}

// Worksheets are not in this build: the entry stands where it will be, disabled, and says so.
const worksheetItem = (key: string): Omit<MenuItem, 'dividerBefore'> => ({
  key,
  label: 'worksheet.menu',
  disabled: true,
  note: 'app.notAvailable',
  onSelect: () => {},
});

/** Several hoop positions and no in-the-hoop object, which exports as a package instead. */
function rehooping(context: ShellContext): boolean {
  const multiHoop = context.view.getState().multiHoop;
  if (!multiHoop.enabled) return false;
  const project = context.editor.getState().project;
  if (hasVisibleIth(project)) return false;
  return context.core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], multiHoop).length > 1;
}
