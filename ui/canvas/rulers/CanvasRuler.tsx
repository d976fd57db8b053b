// One ruler band beside the canvas: minor and major ticks from its inner
// edge, the millimetres of the majors, and a line where the pointer is.
import { useStore } from 'zustand';
import type { ViewStore } from '../../editor/view-store';
import { RULER_BAND_PX, type CanvasRuler as Ruler, rulerCursorPx, rulerMarks } from './ruler-layout';

const MAJOR_PX = 11;
const MINOR_PX = 5;
const LABEL_BESIDE_PX = 2.5;
const LABEL_FROM_OUTER_PX = 9;

const mmText = (mm: number) => String(Math.round(mm) || 0);

export function CanvasRuler({ ruler, view }: { ruler: Ruler; view: ViewStore }) {
  const viewport = useStore(view, (s) => s.viewport);
  const cursor = useStore(view, (s) => s.cursorMm);
  const band = RULER_BAND_PX;
  const horizontal = ruler.orientation === 'h';
  const ticks = rulerMarks(ruler, viewport);
  const at = rulerCursorPx(ruler, viewport, cursor);
  // Along the ruler p, across it from the inner edge (next to the canvas) d.
  const point = (p: number, d: number) => (horizontal ? { x: p, y: band - d } : { x: band - d, y: p });
  const segment = (p: number, from: number, to: number) => {
    const a = point(p, from);
    const b = point(p, to);
    return { x1: a.x, y1: a.y, x2: b.x, y2: b.y };
  };
  return (
    <svg
      className={`ss-ruler ss-ruler-${ruler.orientation}`}
      width={horizontal ? ruler.lengthPx : band}
      height={horizontal ? band : ruler.lengthPx}
      data-axis={ruler.axis}
      aria-hidden="true"
    >
      {ticks.map((t) => (
        <line key={t.mm} className={t.major ? 'ss-ruler-major' : 'ss-ruler-minor'} {...segment(t.px, 0, t.major ? MAJOR_PX : MINOR_PX)} />
      ))}
      {ticks
        .filter((t) => t.major)
        .map((t) =>
          horizontal ? (
            <text key={`l${t.mm}`} className="ss-ruler-label" x={t.px + LABEL_BESIDE_PX} y={LABEL_FROM_OUTER_PX}>
              {mmText(t.mm)}
            </text>
          ) : (
            <text
              key={`l${t.mm}`}
              className="ss-ruler-label"
              transform={`translate(${LABEL_FROM_OUTER_PX} ${t.px - LABEL_BESIDE_PX}) rotate(-90)`}
            >
              {mmText(t.mm)}
            </text>
          ),
        )}
      {at !== null && at >= 0 && at <= ruler.lengthPx && <line className="ss-ruler-cursor" {...segment(at, 0, band)} />}
    </svg>
  );
}
