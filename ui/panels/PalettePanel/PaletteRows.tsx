// The design's colours, one row each: chip, label, maker and series, the
// "in use" tag and a more menu. A row swiped to the left, or focused and
// given the Delete key, shows its delete button; Escape or a swipe to the
// right hides it again.
import { type KeyboardEvent, type PointerEvent, useRef, useState } from 'react';
import { ContextMenuPopup } from '../../controls/ContextMenuPopup';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { type ColorAction, paletteRowLabel, rowActions } from './palette-rows';
import { type SwipeState, swipeKey, swipeMove } from './row-swipe';

interface Props {
  readonly entries: readonly PaletteEntry[];
  readonly used: ReadonlySet<string>;
  onAction(action: ColorAction, entry: PaletteEntry): void;
}

export function PaletteRows({ entries, used, onAction }: Props) {
  const [revealed, setRevealed] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ entry: PaletteEntry; anchor: HTMLElement } | null>(null);
  return (
    <>
      <ul className="design-palette-rows">
        {entries.map((entry) => (
          <PaletteRow
            key={entry.id}
            entry={entry}
            used={used.has(entry.id)}
            removable={entries.length >= 2}
            revealed={revealed === entry.id}
            onReveal={(shown) => setRevealed((r) => (shown ? entry.id : r === entry.id ? null : r))}
            onMenu={(anchor) => setMenu({ entry, anchor })}
            onRemove={() => {
              setRevealed(null);
              onAction('remove', entry);
            }}
          />
        ))}
      </ul>
      {menu && (
        <ContextMenuPopup
          x={menu.anchor.getBoundingClientRect().left}
          y={menu.anchor.getBoundingClientRect().bottom}
          anchor={menu.anchor}
          onClose={() => setMenu(null)}
          entries={rowActions(entries.length, used.has(menu.entry.id)).map(({ action, enabled }) => ({
            label: translate(action === 'replace' ? 'threads.replace' : 'threads.remove'),
            disabled: !enabled,
            danger: action === 'remove',
            onClick: () => onAction(action, menu.entry),
          }))}
        />
      )}
    </>
  );
}

interface RowProps {
  readonly entry: PaletteEntry;
  readonly used: boolean;
  readonly removable: boolean;
  readonly revealed: boolean;
  onReveal(shown: boolean): void;
  onMenu(anchor: HTMLElement): void;
  onRemove(): void;
}

function PaletteRow({ entry, used, removable, revealed, onReveal, onMenu, onRemove }: RowProps) {
  const swipe = useRef<{ x: number; y: number; state: SwipeState } | null>(null);
  const { label, thread } = paletteRowLabel(entry);
  const onPointerDown = (event: PointerEvent<HTMLLIElement>) => {
    if ((event.target as HTMLElement).closest('button')) return;
    swipe.current = { x: event.clientX, y: event.clientY, state: { axis: 'undecided', revealed } };
  };
  const onPointerMove = (event: PointerEvent<HTMLLIElement>) => {
    const start = swipe.current;
    if (!start) return;
    const state = swipeMove(start.state, event.clientX - start.x, event.clientY - start.y);
    swipe.current = { ...start, state };
    if (state.revealed !== revealed && removable) onReveal(state.revealed);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLLIElement>) => {
    if (event.target !== event.currentTarget) return;
    const shown = swipeKey(revealed, event.key);
    if (shown === null || (shown && !removable)) return;
    event.preventDefault();
    onReveal(shown);
  };
  return (
    <li
      className={`design-palette-row${revealed ? ' is-revealed' : ''}`}
      data-color-id={entry.id}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={() => (swipe.current = null)}
      onPointerCancel={() => (swipe.current = null)}
      onKeyDown={onKeyDown}
    >
      <span className="design-palette-chip" style={{ background: entry.hex }} />
      <span className="design-palette-label">
        {label}
        {thread && <small>{thread}</small>}
      </span>
      {used && <span className="design-palette-used">{translate('threads.used')}</span>}
      {revealed ? (
        <button type="button" className="btn btn-danger design-palette-delete" onClick={onRemove}>
          {translate('threads.remove')}
        </button>
      ) : (
        <button
          type="button"
          className="btn btn-icon design-palette-more"
          title={translate('threads.colorActions', { name: label })}
          aria-label={translate('threads.colorActions', { name: label })}
          aria-haspopup="menu"
          onClick={(event) => onMenu(event.currentTarget)}
        >
          ⋯
        </button>
      )}
    </li>
  );
}
