// A menu of commands on top of the page at a point, kept at least 6 px
// inside the window. A click on an enabled entry runs it and closes the
// menu; a press outside, Escape or a window resize closes it. The arrow keys,
// Home and End move between the enabled entries; a menu opened from a button
// closes when that button scrolls away.
import { type CSSProperties, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';

export interface MenuEntry {
  readonly label: string;
  readonly onClick: () => void;
  readonly disabled?: boolean;
  readonly danger?: boolean;
}

/** A null entry draws a separator. */
export type MenuItem = MenuEntry | null;

const MARGIN = 6;

/** The menu's corner moved so that the whole menu stays inside the window. */
export function keptInside(x: number, y: number, width: number, height: number, windowWidth: number, windowHeight: number) {
  return {
    x: Math.max(MARGIN, Math.min(x, windowWidth - width - MARGIN)),
    y: Math.max(MARGIN, Math.min(y, windowHeight - height - MARGIN)),
  };
}

/** The entry the focus moves to for a navigation key, or null for any other key. */
export function menuFocusStep(key: string, current: number, count: number): number | null {
  if (count === 0) return null;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  if (key === 'ArrowDown') return current < 0 ? 0 : (current + 1) % count;
  if (key === 'ArrowUp') return current < 0 ? count - 1 : (current - 1 + count) % count;
  return null;
}

export function ContextMenuPopup({ x, y, entries, onClose, anchor }: { x: number; y: number; entries: readonly MenuItem[]; onClose: () => void; anchor?: HTMLElement | null }) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ x, y });
  useLayoutEffect(() => {
    const box = menu.current?.getBoundingClientRect();
    if (box) setPlace(keptInside(x, y, box.width, box.height, window.innerWidth, window.innerHeight));
  }, [x, y, entries]);
  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      const items = [...(menu.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not(:disabled)') ?? [])];
      const next = menuFocusStep(event.key, items.indexOf(document.activeElement as HTMLButtonElement), items.length);
      if (next !== null) {
        event.preventDefault();
        items[next]?.focus();
        return;
      }
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onClose();
    };
    window.addEventListener('pointerdown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('resize', onClose);
    const onScroll = (event: Event) => {
      if (anchor && event.target instanceof Node && event.target.contains(anchor)) onClose();
    };
    window.addEventListener('scroll', onScroll, true);
    return () => {
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('pointerdown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('resize', onClose);
    };
  }, [onClose, anchor]);
  const style: CSSProperties = { left: place.x, top: place.y };
  return createPortal(
    <div
      ref={menu}
      className="ctx-menu"
      role="menu"
      style={style}
      onPointerDown={(event) => event.stopPropagation()}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      {entries.map((entry, i) =>
        entry === null ? (
          <div key={`sep-${i}`} className="ctx-sep" role="separator" />
        ) : (
          <button
            key={`${i}-${entry.label}`}
            type="button"
            role="menuitem"
            className={entry.danger ? 'ctx-item danger' : 'ctx-item'}
            disabled={entry.disabled}
            onClick={() => {
              onClose();
              entry.onClick();
            }}
          >
            {entry.label}
          </button>
        ),
      )}
    </div>,
    document.body,
  );
}
