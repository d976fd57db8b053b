// The object commands of the canvas's context menu, read from the editor's
// current state. Callers add what only they can do (rename, zoom, the grid
// duplicate dialog, the node commands); entries without their option stay out.
import type { MenuItem } from '../controls/ContextMenuPopup';
import { canDissolveRedwork, canMergeIntoRedwork } from '../editor/edits/redwork';
import { type RedworkRequestStore, projectRedworkRequest } from '../editor/redwork-request';
import type { CanvasMenuOptions } from '../editor/menu-options';
import type { EditorStore } from '../editor/store/editor-store';
import { translate } from '../messages/i18n';

type Key = Parameters<typeof translate>[0];

const entry = (key: Key, onClick: () => void, disabled = false, danger = false): MenuItem => ({ label: translate(key), onClick, disabled, danger });

/** Drops separators at the ends and next to each other. */
function tidy(items: readonly MenuItem[]): MenuItem[] {
  const out: MenuItem[] = [];
  for (const item of items) if (item !== null || (out.length > 0 && out.at(-1) !== null)) out.push(item);
  while (out.at(-1) === null) out.pop();
  return out;
}

export function canvasMenuEntries(editor: EditorStore, redwork: RedworkRequestStore, options: CanvasMenuOptions): MenuItem[] {
  const state = editor.getState();
  const chosen = new Set(state.selection);
  const selected = state.project.objects.filter((o) => chosen.has(o.id));
  const none = selected.length === 0;
  const allLocked = none || selected.every((o) => o.locked);
  const run = (action: () => void) => () => action();
  const cleanup = (kind: 'smooth' | 'removeHoles' | 'splitParts') => () => {
    const result = editor.getState().cleanupSelection(kind);
    const ok = result.status === 'ok';
    if (kind === 'smooth' && ok) options.notify?.('ok', translate('ctx.smoothDone', { n: result.updated ?? 0 }));
    if (kind === 'removeHoles') options.notify?.('ok', ok ? translate('ctx.removeHolesDone', { n: result.removed ?? 0 }) : translate('ctx.removeHolesNone'));
    if (kind === 'splitParts') options.notify?.('ok', ok ? translate('ctx.splitPartsDone', { n: result.pieces ?? 0 }) : translate('ctx.splitPartsNone'));
  };
  const s = () => editor.getState();
  const openRedwork = () => redwork.getState().open(projectRedworkRequest(s().project, s().selection));
  const dissolvable = canDissolveRedwork(selected);
  const items: (MenuItem | false | undefined)[] = [
    options.onRename && !none && entry('ctx.rename', options.onRename),
    options.onRename && !none && null,
    entry('ctx.copy', run(() => s().copySelection()), none),
    entry('ctx.paste', run(() => s().pasteClipboard()), state.clipboard === null),
    entry('ctx.duplicate', run(() => s().duplicateSelection()), none),
    options.onGridDuplicate && { label: translate('grid.menu'), onClick: options.onGridDuplicate, disabled: none },
    options.onDeleteNodes
      ? entry('ctx.deleteNode', options.onDeleteNodes, false, true)
      : entry('ctx.delete', run(() => s().removeObjects(selected.filter((o) => !o.locked).map((o) => o.id))), allLocked, true),
    null,
    entry('redwork.create', openRedwork, !canMergeIntoRedwork(state.project.objects, state.selection)),
    dissolvable && entry('redwork.dissolve', run(() => s().dissolveRedwork(s().selection, translate('redwork.lineName'))), selected.some((o) => o.symmetry)),
    entry('ctx.smooth', cleanup('smooth'), allLocked),
    entry('ctx.removeHoles', cleanup('removeHoles'), allLocked),
    entry('ctx.splitParts', cleanup('splitParts'), !state.canSplitSelection()),
    null,
    entry('ctx.group', run(() => s().groupSelection()), selected.length < 2),
    entry('ctx.ungroup', run(() => s().ungroupSelection()), !selected.some((o) => o.groupId !== undefined)),
    entry('ctx.center', run(() => s().centerSelection()), none),
    options.onZoom && entry('ctx.zoomSelection', options.onZoom, none),
    entry('ctx.selectSameColor', run(() => s().selectSameColor()), none),
    null,
    options.onToggleSmooth && entry('ctx.toggleSmooth', options.onToggleSmooth),
    options.connectNodes && entry('ctxbar.node.connect', options.connectNodes.onRun, !options.connectNodes.available),
    options.onOpenNode && entry('ctx.openNode', options.onOpenNode),
    options.coverGap && entry(options.coverGap.active ? 'ctx.coverUngap' : 'ctx.coverGap', options.coverGap.onToggle),
    entry('ctx.reverse', run(() => s().reverseSelection()), none),
    options.onSetStart && entry('ctx.setStart', options.onSetStart),
    selected.some((o) => o.startLocked) && entry('ctx.startAuto', run(() => s().releaseStartLock())),
    null,
    entry('ctx.copyStyle', run(() => s().copyStyle()), selected.length !== 1),
    entry('ctx.pasteStyle', run(() => s().pasteStyle()), state.styleClipboard === null || none),
    null,
    entry('ctx.bringToFront', run(() => s().bringToFront()), none),
    entry('ctx.sendToBack', run(() => s().sendToBack()), none),
    null,
    entry('ctx.selectAll', run(() => s().selectAll()), state.project.objects.length === 0),
  ];
  return tidy(items.filter((item): item is MenuItem => item !== false && item !== undefined));
}
