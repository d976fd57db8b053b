// Which design axis each ruler along the canvas shows, and where its ticks
// and the cursor mark fall. The rulers stay on the screen's top and left
// edges while the drawing turns by quarter turns, so with an odd turn the
// top ruler counts the design's y and the left one its x, and a ruler whose
// axis runs against the screen counts backwards from the other end.
import type { Viewport } from '../../editor/view-store';
import type { Point } from '../../model/path';
import { type CanvasSize, RULER_BAND_PX, RulerDirection, type RulerTick, rulerTicks } from '../../view/view-transform';

export { RULER_BAND_PX };

export interface CanvasRuler {
  readonly orientation: 'h' | 'v';
  /** The ruler's length: the canvas element's width (h) or height (v). */
  readonly lengthPx: number;
  readonly axis: 'x' | 'y';
  readonly pan: 'tx' | 'ty';
  /** Counts backwards: millimetres grow towards the ruler's start. */
  readonly flip: boolean;
}

/** The top (h) and left (v) rulers of a canvas element of `size` in a view turned by `quarters`. */
export function canvasRulers(size: CanvasSize, quarters: number): { h: CanvasRuler; v: CanvasRuler } {
  const q = ((quarters % 4) + 4) % 4;
  const even = q % 2 === 0;
  return {
    h: { orientation: 'h', lengthPx: size.width, axis: even ? 'x' : 'y', pan: even ? 'tx' : 'ty', flip: q >= 2 },
    v: { orientation: 'v', lengthPx: size.height, axis: even ? 'y' : 'x', pan: even ? 'ty' : 'tx', flip: q === 1 || q === 2 },
  };
}

/** The pixel along the ruler where 0 mm lies. */
export function rulerOrigin(ruler: CanvasRuler, view: Viewport): number {
  const pan = view[ruler.pan];
  return ruler.flip ? ruler.lengthPx - pan : pan;
}

/** The ticks over the ruler's whole length. */
export function rulerMarks(ruler: CanvasRuler, view: Viewport): RulerTick[] {
  const origin = rulerOrigin(ruler, view);
  const s = view.scale;
  const [from, to] = ruler.flip ? [(origin - ruler.lengthPx) / s, origin / s] : [-origin / s, (ruler.lengthPx - origin) / s];
  return rulerTicks(s, origin, from, to, ruler.flip ? RulerDirection.Reversed : RulerDirection.Forward);
}

/** Where the design point under the pointer lies along the ruler, or null without one. */
export function rulerCursorPx(ruler: CanvasRuler, view: Viewport, cursor: Point | null): number | null {
  if (!cursor) return null;
  const mm = cursor[ruler.axis];
  const origin = rulerOrigin(ruler, view);
  return ruler.flip ? origin - mm * view.scale : origin + mm * view.scale;
}
