import { useMemo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import { objectBounds } from '../editor/edits/edit';
import { formatInteger, translate } from '../messages/i18n';
import { useShellContext } from './shell-context';
import { exceedsHoop, objectCountText, sizeText } from './status';

/**
 * The bar along the bottom of the window. Stitch counts come from the
 * worker's count job; until a count has arrived the bar shows "…".
 */
export function StatusBar({ core }: { core: Pick<Core, 'pathBoxes'> }) {
  const { editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const visible = useMemo(() => project.objects.filter((o) => o.visible), [project.objects]);
  const selected = useMemo(() => project.objects.filter((o) => selection.includes(o.id)), [project.objects, selection]);
  const designBox = useMemo(() => objectBounds({ core }, visible), [core, visible]);
  const selectionBox = useMemo(() => (selected.length === 0 ? null : objectBounds({ core }, selected)), [core, selected]);
  const tooLarge = exceedsHoop(designBox, project.hoop);

  return (
    <footer className="statusbar">
      <span className="status-item">
        <span className="status-label">{translate('status.selection')}</span> {selected.length === 0 ? '—' : sizeText(selectionBox)}
      </span>
      <span className="status-item" title={translate(selected.length > 0 ? 'status.selectionStitches' : 'status.visibleStitches')}>
        <span className="status-label">{translate('status.stitches')}</span> {visible.length === 0 && selected.length === 0 ? formatInteger(0) : '…'}
      </span>
      <span className="status-item">
        <span className="status-label">{translate('status.design')}</span> {sizeText(designBox)} · {objectCountText(project.objects.length)}
      </span>
      {tooLarge && (
        <span className="status-chip status-warn" title={translate('status.tooLargeHint')}>
          {translate('status.tooLarge')}
        </span>
      )}
    </footer>
  );
}
