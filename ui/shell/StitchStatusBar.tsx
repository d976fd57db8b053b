// The status bar while a stitch-file tab is in front: the file's own
// stitches, read straight from its blocks, never the design tab's.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import { formatInteger, translate } from '../messages/i18n';
import { useShellContext } from '../window/shell-context';
import { sizeText } from './status';
import { stitchStatus } from './stitch-status';

const blockCountText = (n: number) => (n === 1 ? translate('status.oneBlock') : translate('status.blocks', { n: formatInteger(n) }));

export function StitchStatusBar() {
  const { stitchFiles } = useShellContext();
  const tab = useStore(stitchFiles, (s) => s.active());
  const blocks = tab?.doc.blocks;
  const selectedIds = tab?.selectedIds;
  const status = useMemo(() => stitchStatus(blocks ?? [], selectedIds ?? []), [blocks, selectedIds]);
  return (
    <footer className="statusbar">
      <span className="status-item">
        <span className="status-label">{translate('status.selection')}</span> {status.hasSelection ? sizeText(status.selection) : '—'}
      </span>
      <span className="status-item" title={translate(status.hasSelection ? 'status.selectionStitches' : 'status.visibleBlockStitches')}>
        <span className="status-label">{translate('status.stitches')}</span> {formatInteger(status.stitches)}
      </span>
      <span className="status-item">
        <span className="status-label">{translate('status.design')}</span> {sizeText(status.size)} · {blockCountText(status.blocks)}
      </span>
    </footer>
  );
}
