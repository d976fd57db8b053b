// A menu of commands on top of the page at a point, kept at least 6 px
// inside the window. A click on an enabled entry runs it and closes the
// menu; a press outside, Escape or a window resize closes it.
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

export function ContextMenuPopup({ x, y, entries, onClose }: { x: number; y: number; entries: readonly MenuItem[]; onClose: () => void }) {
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
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onClose();
    };
    window.addEventListener('pointerdown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('resize', onClose);
    return () => {
      window.removeEventListener('pointerdown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('resize', onClose);
    };
  }, [onClose]);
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
