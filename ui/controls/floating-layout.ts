// Where a floating panel may stand and how large it is: the usable area is
// the visual viewport less the safe-area insets, and a panel keeps an 8 px
// margin to every edge of it. Sizes are remembered per panel in web storage.

export const FLOAT_MARGIN_PX = 8;
const MIN_WIDTH_PX = 280;
const MIN_HEIGHT_PX = 160;
const DEFAULT_WIDTH_PX = 320;
/** Without a remembered height a panel grows with its content up to this share of the area. */
const AUTO_HEIGHT_SHARE = 0.7;
export const SIZE_KEY_PREFIX = 'hemforge.floatingPanelSize.';

export interface Area {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface Size {
  readonly width: number;
  readonly height: number;
}

export interface Insets {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

export function usableArea(viewport: Area, insets: Insets): Area {
  return {
    left: viewport.left + insets.left,
    top: viewport.top + insets.top,
    width: Math.max(0, viewport.width - insets.left - insets.right),
    height: Math.max(0, viewport.height - insets.top - insets.bottom),
  };
}

const available = (length: number) => Math.max(1, length - 2 * FLOAT_MARGIN_PX);

/** The panel's width, its height (null: as tall as its content) and the height's bounds. */
export function panelSize(area: Area, stored: Size | null): { width: number; height: number | null; minHeight: number; maxHeight: number } {
  const w = available(area.width);
  const h = available(area.height);
  const minHeight = Math.min(MIN_HEIGHT_PX, h);
  return {
    width: Math.min(w, Math.max(Math.min(MIN_WIDTH_PX, w), stored?.width ?? DEFAULT_WIDTH_PX)),
    height: stored ? Math.min(h, Math.max(minHeight, stored.height)) : null,
    minHeight,
    maxHeight: stored ? h : Math.min(h, AUTO_HEIGHT_SHARE * area.height),
  };
}

function clampAxis(value: number, start: number, length: number, extent: number): number {
  const lo = start + FLOAT_MARGIN_PX;
  const hi = start + length - FLOAT_MARGIN_PX - extent;
  return Math.max(lo, Math.min(value, hi));
}

/** A top-left that keeps a panel of `size` inside the area with its margin (the top-left edge wins when it cannot fit). */
export function clampPosition(position: { x: number; y: number }, size: Size, area: Area): { x: number; y: number } {
  return { x: clampAxis(position.x, area.left, area.width, size.width), y: clampAxis(position.y, area.top, area.height, size.height) };
}

/** A size a resize may give a panel at `position`: at least the minimums, at most the room to the area's right and bottom edges. */
export function clampSize(size: Size, position: { x: number; y: number }, area: Area): Size {
  const minWidth = Math.min(MIN_WIDTH_PX, available(area.width));
  const minHeight = Math.min(MIN_HEIGHT_PX, available(area.height));
  const roomX = area.left + area.width - FLOAT_MARGIN_PX - position.x;
  const roomY = area.top + area.height - FLOAT_MARGIN_PX - position.y;
  return {
    width: Math.round(Math.max(minWidth, Math.min(size.width, roomX))),
    height: Math.round(Math.max(minHeight, Math.min(size.height, roomY))),
  };
}

/** The remembered size, when both values are finite and above 0. */
export function readPanelSize(storage: Storage, id: string): Size | null {
  try {
    const value = JSON.parse(storage.getItem(SIZE_KEY_PREFIX + id) ?? 'null') as Partial<Size> | null;
    const ok = (n: unknown): n is number => typeof n === 'number' && Number.isFinite(n) && n > 0;
    return value && ok(value.width) && ok(value.height) ? { width: value.width, height: value.height } : null;
  } catch {
    return null;
  }
}

export function storePanelSize(storage: Storage, id: string, size: Size): void {
  try {
    storage.setItem(SIZE_KEY_PREFIX + id, JSON.stringify({ width: size.width, height: size.height }));
  } catch {
    // The size lasts for this run only.
  }
}

/** Arrow keys on the resize grip: Right and Down grow, Left and Up shrink; Shift takes larger steps. */
export function keyResize(size: Size, key: string, shift: boolean): Size | null {
  const step = shift ? 50 : 10;
  switch (key) {
    case 'ArrowRight': return { width: size.width + step, height: size.height };
    case 'ArrowLeft': return { width: size.width - step, height: size.height };
    case 'ArrowDown': return { width: size.width, height: size.height + step };
    case 'ArrowUp': return { width: size.width, height: size.height - step };
    default: return null;
  }
}
