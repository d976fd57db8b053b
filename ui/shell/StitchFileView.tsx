// The stitch-file tab in front: its colour blocks listed in sewing order
// beside the stitches drawn over the hoop (the canvas and its tools are in
// stitch-canvas/). A click on a row selects its block (Shift adds), and a
// finger or pen swiping sideways over the rows selects a run of them.
import { useRef } from 'react';
import { useStore } from 'zustand';
import type { StitchBlock } from '../engine/operations/files';
import { useSwipeSelection } from '../controls/swipe-selection';
import { translate } from '../messages/i18n';
import { WorkBusy } from './WorkBusy';
import { StitchShapeFloating } from '../panels/ObjectList/StitchShapePanel';
import { useShellContext } from '../window/shell-context';
import { clickSelection, swipeSelection } from '../machine-export/stitch-view';
import { StitchCanvas } from './stitch-canvas/StitchCanvas';
import './stitch-file-view.css';

export function StitchFileView() {
  const { stitchFiles } = useShellContext();
  const tab = useStore(stitchFiles, (s) => s.active());
  const busy = useStore(stitchFiles, (s) => s.liveWorkBusy);
  if (!tab) return <section className="stitch-file-view canvas-wrap" />;
  const select = (ids: readonly string[]) => stitchFiles.getState().setSelection(ids);
  return (
    <section className="stitch-file-view canvas-wrap" data-stitch-tab={tab.id}>
      <BlockList blocks={tab.doc.blocks} selected={tab.selectedIds} onSelect={select} />
      <StitchCanvas key={tab.id} blocks={tab.doc.blocks} selected={tab.selectedIds} busy={busy} />
      <WorkBusy />
      <StitchShapeFloating />
    </section>
  );
}

const blockLabel = (block: StitchBlock, index: number) => block.name ?? translate('stitch.blockDefault', { n: index + 1 });

function BlockList({ blocks, selected, onSelect }: { blocks: readonly StitchBlock[]; selected: readonly string[]; onSelect(ids: readonly string[]): void }) {
  const chosen = new Set(selected);
  const swipeStart = useRef<{ base: readonly string[]; mode: 'add' | 'remove' } | null>(null);
  const order = blocks.map((b) => b.id);
  const swipe = useSwipeSelection({
    enabled: true,
    rowAttribute: 'data-block-id',
    onStart: (mode) => {
      swipeStart.current = { base: selected, mode };
    },
    onRange: (start, current) => {
      const from = swipeStart.current;
      if (from) onSelect(swipeSelection(order, from.base, start, current, from.mode));
    },
  });
  return (
    <nav className="stitch-blocks" aria-label={translate('stitch.blocks', { n: blocks.length })}>
      <h2 className="stitch-blocks-head">{translate('stitch.blocks', { n: blocks.length })}</h2>
      <ul className="stitch-block-rows" {...swipe}>
        {blocks.map((block, i) => (
          <li key={block.id}>
            <button
              type="button"
              className={`stitch-block-row${chosen.has(block.id) ? ' is-selected' : ''}${block.hidden ? ' is-hidden' : ''}`}
              data-block-id={block.id}
              aria-pressed={chosen.has(block.id)}
              onClick={(event) => onSelect(clickSelection(selected, block.id, event.shiftKey ? 'add' : 'replace'))}
            >
              <span className="swatch stitch-block-swatch" style={{ background: block.color.hex }} aria-hidden="true" />
              <span className="stitch-block-name">{blockLabel(block, i)}</span>
              {block.source && (
                <span className="stitch-block-live" title={translate('stitch.liveShape')}>
                  ◆
                </span>
              )}
              <span className="stitch-block-count">{block.stitches.length}</span>
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}
