// The Edit menu while a stitch-file tab is in front: its commands act on the
// front document's selected blocks. Pasting, dissolving redwork and opening
// the document as a design work on the blocks that carry their design
// object; converting finds running lines and fills in the plain ones.
import { hasTabRoom } from '../actions/tab-room';
import type { ObjectClipboard } from '../editor/store/editor-state';
import { errorText } from '../machine-export/export-errors';
import type { LiveItem } from '../stitch-files/live-blocks';
import { translate } from '../messages/i18n';
import { canDissolveRedwork } from '../editor/edits/redwork';
import type { MenuItem } from './Menu';
import { withDividers } from './Menu';
import type { ShellContext } from '../window/shell-context';

/** The clipboard's objects that stitch, each with its thread: a grey one where the clipboard lacks it. */
export function clipboardLiveItems(clipboard: ObjectClipboard | null): LiveItem[] {
  if (!clipboard) return [];
  const colors = new Map(clipboard.colors.map((c) => [c.id, c]));
  return clipboard.objects
    .filter((object) => object.params.mode !== 'none' && !object.registration)
    .map((object) => ({ object, color: colors.get(object.colorId) ?? { id: object.colorId, hex: '#808080', name: 'Faden' } }));
}

/** Hands the design clipboard to the front stitch document to be stitched; false when there was nothing to hand over. */
export function pasteIntoStitchDocument(context: ShellContext): boolean {
  const items = clipboardLiveItems(context.editor.getState().clipboard);
  const files = context.stitchFiles.getState();
  if (!files.active() || items.length === 0) return false;
  files.addLiveObjects(items).catch((error: unknown) => context.notify('err', errorText(error)));
  return true;
}

function dissolve(context: ShellContext, ids: readonly string[]): void {
  context.stitchFiles
    .getState()
    .dissolveRedwork(ids, translate('redwork.lineName'))
    .catch((error: unknown) => context.notify('err', translate('redwork.failed', { msg: errorText(error) })));
}

function convertLive(context: ShellContext, ids: readonly string[]): void {
  try {
    if (!context.stitchFiles.getState().convertToLive(ids)) context.notify('err', translate('stitch.convertNone'));
  } catch (error) {
    context.notify('err', errorText(error));
  }
}

function openAsDesign(context: ShellContext): void {
  if (!hasTabRoom(context)) return;
  const project = context.stitchFiles.getState().buildProject();
  if (!project) return;
  context.stitchFiles.getState().setActive(null);
  context.editor.getState().openProjectInNewTab(project);
}

export function stitchEditItems(context: ShellContext, openResize: () => void): MenuItem[] {
  const { active, liveWorkBusy } = context.stitchFiles.getState();
  const tab = active();
  const chosen = new Set(tab?.selectedIds ?? []);
  const selected = tab?.doc.blocks.filter((b) => chosen.has(b.id)) ?? [];
  const redworkSource = canDissolveRedwork(selected.flatMap((b) => (b.source ? [b.source.object] : [])));
  return withDividers([
    { key: 'paste', label: 'ctx.paste', disabled: liveWorkBusy || clipboardLiveItems(context.editor.getState().clipboard).length === 0, onSelect: () => pasteIntoStitchDocument(context) },
    ...(redworkSource ? [{ key: 'dissolve', label: 'redwork.dissolve' as const, disabled: liveWorkBusy, onSelect: () => dissolve(context, [...chosen]) }] : []),
    { key: 'convertLive', label: 'stitch.convertLive', disabled: liveWorkBusy || !selected.some((b) => b.source === undefined), onSelect: () => convertLive(context, [...chosen]) },
    // Only blocks that carry their design object become objects of a design.
    { key: 'openInProject', label: 'stitch.openInProject', disabled: liveWorkBusy || !tab?.doc.blocks.some((b) => b.source), onSelect: () => openAsDesign(context) },
    null,
    { key: 'resize', label: 'stitch.resize', disabled: liveWorkBusy || selected.length === 0, onSelect: openResize },
    null,
    { key: 'delete', label: 'ctx.delete', danger: true, disabled: selected.length === 0, onSelect: () => context.stitchFiles.getState().removeSelected() },
  ]);
}
