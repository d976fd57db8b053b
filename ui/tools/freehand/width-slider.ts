// What the freehand satin width slider does with a pointer and keys: a
// height in the rail is a width from 8 mm at the top to 1 mm at the bottom,
// keys step it, and a drag that is abandoned puts back the width it began
// with, also when that was the settings' own ("automatic", null).
import type { ViewStore } from '../../editor/view-store';

export const MIN_WIDTH_MM = 1;
export const MAX_WIDTH_MM = 8;
/** The rail's ends that the pointer cannot reach a width in. */
export const RAIL_MARGIN_PX = 12;
/** Narrower satin than this is hard to sew cleanly. */
export const NARROW_WIDTH_MM = 1.5;

const tenth = (mm: number) => Math.round(mm * 10) / 10;
const clampWidth = (mm: number) => tenth(Math.min(MAX_WIDTH_MM, Math.max(MIN_WIDTH_MM, mm)));

/** The width at a height y (px from the rail's top) of a rail `height` px tall. */
export function widthAtHeight(y: number, height: number): number {
  const span = Math.max(1, height - 2 * RAIL_MARGIN_PX);
  const t = Math.min(1, Math.max(0, (y - RAIL_MARGIN_PX) / span));
  return clampWidth(MAX_WIDTH_MM - t * (MAX_WIDTH_MM - MIN_WIDTH_MM));
}

/** The width a key gives from the current one, or null for a key the slider does not take. */
export function widthAfterKey(current: number, key: string): number | null {
  switch (key) {
    case 'ArrowUp':
    case 'ArrowRight':
      return clampWidth(current + 0.1);
    case 'ArrowDown':
    case 'ArrowLeft':
      return clampWidth(current - 0.1);
    case 'PageUp':
      return clampWidth(current + 1);
    case 'PageDown':
      return clampWidth(current - 1);
    case 'Home':
      return MIN_WIDTH_MM;
    case 'End':
      return MAX_WIDTH_MM;
    default:
      return null;
  }
}

/** One drag of the slider over the view store's width. */
export class WidthDrag {
  private readonly before: number | null;
  private done = false;

  constructor(private readonly view: ViewStore) {
    this.before = view.getState().freehandSatinWidthMm;
  }

  move(widthMm: number): void {
    if (!this.done) this.view.getState().setFreehandSatinWidthMm(widthMm);
  }

  /** The pointer was lifted: the width stays. */
  finish(): void {
    this.done = true;
  }

  /** Escape, a lost pointer or a window that went away: the width from before the drag. */
  restore(): void {
    if (this.done) return;
    this.done = true;
    this.view.getState().setFreehandSatinWidthMm(this.before);
  }
}
