// One row of the block list: grip, split toggle, number, colour with the
// block's picture, live mark, name (double-click renames), stitch count,
// visibility and the merge into the row above.
import { useRef, useState } from 'react';
import type { DragEvent as ReactDragEvent, MouseEvent as ReactMouseEvent, PointerEvent as ReactPointerEvent } from 'react';
import type { StitchBlock } from '../../engine/operations/files';
import { ColourPicker } from '../../controls/colour-picker/ColourPicker';
import { translate } from '../../messages/i18n';
import { BlockThumb } from './BlockThumb';
import { stitchCount } from './block-list';

export interface RowActions {
  click(id: string, event: ReactMouseEvent): void;
  toggleExpanded(id: string): void;
  setColor(id: string, hex: string): void;
  renameBlock(id: string, name: string): void;
  toggleHidden(id: string): void;
  mergeUp(id: string): void;
  dragStart(id: string, event: ReactDragEvent): void;
  dragOver(index: number, event: ReactDragEvent): void;
  drop(event: ReactDragEvent): void;
  grip: {
    onPointerDown(id: string, event: ReactPointerEvent): void;
    onPointerMove(event: ReactPointerEvent): void;
    onPointerUp(event: ReactPointerEvent): void;
    onPointerCancel(): void;
  };
}

interface RowProps {
  block: StitchBlock;
  index: number;
  selected: boolean;
  expanded: boolean;
  dropMark: 'before' | 'after' | null;
  actions: RowActions;
}

function NameField({ block, label, onDone }: { block: StitchBlock; label: string; onDone(name: string | null): void }) {
  const done = useRef(false);
  const finish = (name: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(name);
  };
  return (
    <input
      className="stitch-block-rename"
      defaultValue={block.name ?? ''}
      placeholder={label}
      aria-label={label}
      autoFocus
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter') finish(event.currentTarget.value);
        if (event.key === 'Escape') finish(null);
      }}
      onBlur={(event) => finish(event.currentTarget.value)}
    />
  );
}

export function BlockRow({ block, index, selected, expanded, dropMark, actions }: RowProps) {
  const [renaming, setRenaming] = useState(false);
  const [picking, setPicking] = useState(false);
  const colour = useRef<HTMLButtonElement>(null);
  const label = block.name ?? translate('stitch.blockDefault', { n: index + 1 });
  const stop = (event: ReactMouseEvent) => event.stopPropagation();
  const classes = ['stitch-block-row', selected && 'is-selected', block.hidden && 'is-hidden', dropMark && `drop-${dropMark}`].filter(Boolean).join(' ');
  return (
    <div
      role="button"
      tabIndex={0}
      className={classes}
      data-block-id={block.id}
      aria-pressed={selected}
      draggable={!renaming}
      onClick={(event) => actions.click(block.id, event)}
      onDragStart={(event) => actions.dragStart(block.id, event)}
      onDragOver={(event) => actions.dragOver(index, event)}
      onDrop={actions.drop}
    >
      <span
        className="stitch-block-grip"
        title={translate('stitch.drag')}
        aria-hidden="true"
        onPointerDown={(event) => actions.grip.onPointerDown(block.id, event)}
        onPointerMove={actions.grip.onPointerMove}
        onPointerUp={actions.grip.onPointerUp}
        onPointerCancel={actions.grip.onPointerCancel}
      >
        ⠿
      </span>
      <button
        type="button"
        className="stitch-block-expand"
        title={translate(expanded ? 'stitch.collapse' : 'stitch.expand')}
        aria-label={translate(expanded ? 'stitch.collapse' : 'stitch.expand')}
        aria-expanded={expanded}
        onClick={(event) => {
          stop(event);
          actions.toggleExpanded(block.id);
        }}
      >
        {expanded ? '▾' : '▸'}
      </button>
      <span className="stitch-block-number">{index + 1}</span>
      <button
        ref={colour}
        type="button"
        className="stitch-block-color"
        style={{ borderColor: block.color.hex }}
        title={translate('stitch.colorTitle')}
        aria-label={translate('stitch.colorTitle')}
        onClick={(event) => {
          stop(event);
          setPicking(true);
        }}
      >
        <BlockThumb block={block} />
      </button>
      {picking && colour.current && (
        <ColourPicker
          anchor={colour.current}
          initial={block.color.hex}
          confirmLabel="common.apply"
          onCancel={() => setPicking(false)}
          onConfirm={(hex) => {
            setPicking(false);
            actions.setColor(block.id, hex);
          }}
        />
      )}
      {block.source && (
        <span className="stitch-block-live" title={translate('stitch.liveShape')}>
          ◆
        </span>
      )}
      {renaming ? (
        <NameField
          block={block}
          label={label}
          onDone={(name) => {
            setRenaming(false);
            if (name !== null) actions.renameBlock(block.id, name);
          }}
        />
      ) : (
        <span className="stitch-block-name" title={translate('stitch.renameHint')} onDoubleClick={() => setRenaming(true)}>
          {label}
        </span>
      )}
      <span className="stitch-block-count">{stitchCount(block)}</span>
      <button
        type="button"
        className="stitch-block-visible"
        title={translate('objlist.toggleVisible')}
        aria-label={translate('objlist.toggleVisible')}
        aria-pressed={!block.hidden}
        onClick={(event) => {
          stop(event);
          actions.toggleHidden(block.id);
        }}
      >
        {block.hidden ? '◌' : '●'}
      </button>
      <button
        type="button"
        className="stitch-block-merge"
        title={translate('stitch.mergeUp')}
        aria-label={translate('stitch.mergeUp')}
        disabled={index === 0}
        onClick={(event) => {
          stop(event);
          actions.mergeUp(block.id);
        }}
      >
        ⊗
      </button>
    </div>
  );
}
