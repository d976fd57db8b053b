import { useEffect, useRef, useState } from 'react';
import type { MessageKey } from '../messages/i18n';
import { translate } from '../messages/i18n';

export interface MenuItem {
  readonly key: string;
  /** A catalogue key, or a text of the user's own (a design's name). */
  readonly label: MessageKey | { readonly text: string };
  readonly onSelect: () => void;
  readonly disabled?: boolean;
  readonly danger?: boolean;
  readonly dividerBefore?: boolean;
  /** A line under the label saying why the item cannot be chosen. */
  readonly note?: MessageKey;
}

/** A list written with null between groups becomes items whose next one carries the divider. */
export function withDividers(entries: readonly (Omit<MenuItem, 'dividerBefore'> | null)[]): MenuItem[] {
  const items: MenuItem[] = [];
  let divider = false;
  for (const entry of entries) {
    if (entry === null) {
      divider = items.length > 0;
      continue;
    }
    items.push(divider ? { ...entry, dividerBefore: true } : entry);
    divider = false;
  }
  return items;
}

export function labelText(label: MenuItem['label']): string {
  return typeof label === 'string' ? translate(label) : label.text;
}

/** A toolbar menu: its button with a caret, and its popup while open, whose items are made as it opens. */
export function Menu({ label, items, disabled }: { label: MessageKey; items: () => readonly MenuItem[]; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      setOpen(false);
    };
    window.addEventListener('pointerdown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [open]);

  return (
    <div className="toolbar-menu-wrap" ref={root}>
      <button
        type="button"
        ref={button}
        className={`toolbar-menu${open ? ' is-open' : ''}`}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        {translate(label)} <span aria-hidden="true">▾</span>
      </button>
      {open && (
        <div className="menu-popup" role="menu">
          {items().map((item) => (
            <div key={item.key} className="menu-entry">
              {item.dividerBefore && <div className="menu-divider" role="separator" />}
              <button
                type="button"
                role="menuitem"
                className={`menu-item${item.danger ? ' danger' : ''}`}
                disabled={item.disabled}
                onClick={() => {
                  // A dialog the item opens gives the focus back to the menu's button.
                  button.current?.focus();
                  setOpen(false);
                  item.onSelect();
                }}
              >
                {labelText(item.label)}
                {item.note && <span className="menu-note">{translate(item.note)}</span>}
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
