// The block list of the front stitch-file tab: header with the merge and
// sort commands, the tab's palette for recolouring the selection, and one
// row per colour block in sewing order, reordered by dragging. Every change
// goes through the stitch-file store.
import { useEffect, useRef, useState } from 'react';
import type { DragEvent as ReactDragEvent, MouseEvent as ReactMouseEvent } from 'react';
import { useStore } from 'zustand';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import { useSwipeSelection } from '../../controls/swipe-selection';
import { swipeSelection } from '../../machine-export/stitch-view';
import { translate } from '../../messages/i18n';
import { BlockRow, type RowActions } from './BlockRow';
import { SplitPanel } from './SplitPanel';
import { RowClick, dropReorder, rowSelection } from './block-list';
import { useStitchKeys } from './use-stitch-keys';
import { type DropTarget, useGripDrag } from './use-grip-drag';
import './stitch-blocks.css';

const DRAG_TYPE = 'application/x-tessaryn-block';

export function BlockPanel({ stitchFiles }: { stitchFiles: StitchFileStore }) {
  const tab = useStore(stitchFiles, (s) => s.active());
  const pairs = useStore(stitchFiles, (s) => (s.active() ? s.sameColorPairs() : 0));
  const [expanded, setExpanded] = useState<string | null>(null);
  const [drop, setDrop] = useState<DropTarget | null>(null);
  const list = useRef<HTMLUListElement>(null);
  const anchor = useRef<string | null>(null);
  const dragged = useRef<string | null>(null);
  const swipeStart = useRef<{ base: readonly string[]; mode: 'add' | 'remove' } | null>(null);
  const store = () => stitchFiles.getState();
  const blocks = tab?.doc.blocks ?? [];
  const selected = tab?.selectedIds ?? [];
  const order = blocks.map((b) => b.id);
  useStitchKeys(stitchFiles);
  useEffect(() => {
    const last = selected.at(-1);
    if (last) document.querySelector(`.stitch-block-row[data-block-id="${CSS.escape(last)}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [selected]);
  const swipe = useSwipeSelection({
    enabled: true,
    rowAttribute: 'data-block-id',
    onStart: (mode) => {
      swipeStart.current = { base: selected, mode };
    },
    onRange: (start, current) => {
      const from = swipeStart.current;
      if (from) store().setSelection(swipeSelection(order, from.base, start, current, from.mode));
    },
  });
  const moveTo = (id: string, target: DropTarget) => {
    const move = dropReorder(order, selected, id, target.half === 'before' ? target.index : target.index + 1);
    if (move?.kind === 'many') store().reorderMany(move.ids, move.index);
    else if (move) store().reorder(move.from, move.to);
  };
  const grip = useGripDrag(() => list.current, setDrop, moveTo);
  if (!tab) return null;

  const actions: RowActions = {
    click: (id, event: ReactMouseEvent) => {
      const click = event.metaKey || event.ctrlKey ? RowClick.Toggle : event.shiftKey ? RowClick.Range : RowClick.Replace;
      store().setSelection(rowSelection(order, selected, id, anchor.current, click));
      anchor.current = id;
      if (click === RowClick.Replace && expanded !== id) setExpanded(null);
    },
    toggleExpanded: (id) => setExpanded((e) => (e === id ? null : id)),
    setColor: (id, hex) => store().setColor(id, hex),
    renameBlock: (id, name) => store().renameBlock(id, name),
    toggleHidden: (id) => store().toggleHidden(id),
    mergeUp: (id) => store().mergeUp(id),
    dragStart: (id, event: ReactDragEvent) => {
      dragged.current = id;
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData(DRAG_TYPE, id);
    },
    dragOver: (index, event: ReactDragEvent) => {
      if (dragged.current === null) return;
      event.preventDefault();
      const box = event.currentTarget.getBoundingClientRect();
      const half = event.clientY < box.top + box.height / 2 ? 'before' : 'after';
      if (drop?.index !== index || drop.half !== half) setDrop({ index, half });
    },
    drop: (event: ReactDragEvent) => {
      event.preventDefault();
      const id = dragged.current;
      dragged.current = null;
      setDrop(null);
      if (id !== null && drop) moveTo(id, drop);
    },
    grip,
  };

  return (
    <nav
      className="stitch-blocks"
      aria-label={translate('stitch.blocks', { n: blocks.length })}
      onClick={(event) => {
        if (event.target === event.currentTarget) store().setSelection([]);
      }}
    >
      <h2 className="stitch-blocks-head">{translate('stitch.blocks', { n: blocks.length })}</h2>
      <div className="stitch-blocks-tools">
        {pairs > 0 && (
          <button type="button" className="stitch-merge-same" title={translate('stitch.mergeSameColorHint')} onClick={() => store().mergeSameColor()}>
            {translate('stitch.mergeSameColor', { n: pairs })}
          </button>
        )}
        <button type="button" className="stitch-sort-color" title={translate('stitch.sortByColorHint')} onClick={() => store().sortByColor()}>
          {translate('stitch.sortByColor')}
        </button>
      </div>
      <div className="stitch-palette" role="group">
        {tab.doc.palette.map((entry) => (
          <button
            key={entry.id}
            type="button"
            className="swatch stitch-palette-swatch"
            style={{ background: entry.hex }}
            title={entry.name || entry.hex}
            aria-label={entry.name || entry.hex}
            disabled={selected.length === 0}
            onClick={() => store().recolorSelected(entry)}
          />
        ))}
      </div>
      <ul
        ref={list}
        className="stitch-block-rows"
        {...swipe}
        onClick={(event) => {
          if (event.target === event.currentTarget) store().setSelection([]);
        }}
        onDragLeave={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDrop(null);
        }}
      >
        {blocks.map((block, i) => (
          <li key={block.id}>
            <BlockRow
              block={block}
              index={i}
              selected={selected.includes(block.id)}
              expanded={expanded === block.id}
              dropMark={drop?.index === i ? drop.half : null}
              actions={actions}
            />
            {expanded === block.id && (
              <SplitPanel
                key={block.stitches.length}
                block={block}
                actions={{
                  toggleTrim: (id, at) => store().toggleTrim(id, at),
                  split: (id, at) => store().split(id, at),
                  splitJumps: (id) => store().splitJumps(id),
                  close: () => setExpanded(null),
                }}
              />
            )}
          </li>
        ))}
      </ul>
    </nav>
  );
}
