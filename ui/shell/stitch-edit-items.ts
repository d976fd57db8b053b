// The Edit menu while a stitch-file tab is in front: its commands act on the
// front document's selected blocks. Pasting designs, converting stitches to
// shapes, dissolving redwork and opening the document as a design need the
// live-shape road, which this build does not have yet: they answer so.
import { notAvailable } from '../editor/actions/not-available';
import type { MenuItem } from './Menu';
import { withDividers } from './Menu';
import type { ShellContext } from './shell-context';

export function stitchEditItems(context: ShellContext, openResize: () => void): MenuItem[] {
  const tab = context.stitchFiles.getState().active();
  const chosen = new Set(tab?.selectedIds ?? []);
  const selected = tab?.doc.blocks.filter((b) => chosen.has(b.id)) ?? [];
  const later = () => notAvailable(context);
  const redworkSource = selected.some((b) => {
    const object = b.source?.object;
    return !!object && !object.locked && object.params.mode === 'running' && object.params.route === 'redwork';
  });
  return withDividers([
    { key: 'paste', label: 'ctx.paste', disabled: context.editor.getState().clipboard === null, onSelect: later },
    ...(redworkSource ? [{ key: 'dissolve', label: 'redwork.dissolve' as const, onSelect: later }] : []),
    { key: 'convertLive', label: 'stitch.convertLive', disabled: !selected.some((b) => b.source === undefined), onSelect: later },
    { key: 'openInProject', label: 'stitch.openInProject', disabled: !tab || tab.doc.blocks.length === 0, onSelect: later },
    null,
    { key: 'resize', label: 'stitch.resize', disabled: selected.length === 0, onSelect: openResize },
    null,
    { key: 'delete', label: 'ctx.delete', danger: true, disabled: selected.length === 0, onSelect: () => context.stitchFiles.getState().removeSelected() },
  ]);
}
