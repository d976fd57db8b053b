// The guides a drag snapped to: pink lines with a tick across each end, and
// the gap an equal-spacing guide stands for written beside its middle. A
// label that would cover one already written is left out, so a row of equal
// gaps never turns into a smear of numbers.
import { useStore } from 'zustand';
import type { Guide, GuideLine } from '../../engine/operations/snapping';
import { formatFixed } from '../../messages/i18n';
import type { GestureStore } from '../../tools';

const TICK_PX = 4;
const LABEL_PX = 10;
const LABEL_GAP_PX = 3;

interface Label {
  readonly x: number;
  readonly y: number;
  readonly text: string;
}

interface Rect {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
}

const overlaps = (a: Rect, b: Rect) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

/** The labels of the spacing guides that fit, in design millimetres at `px` pixels per millimetre. */
export function spacingLabels(guides: readonly Guide[], px: number): Label[] {
  const taken: Rect[] = [];
  const labels: Label[] = [];
  for (const g of guides) {
    if (!('axis' in g) || g.spacingMm === undefined) continue;
    const text = `${formatFixed(g.spacingMm, 1)} mm`;
    const w = (text.length * LABEL_PX * 0.6) / px;
    const h = LABEL_PX / px;
    const mid = (g.min + g.max) / 2;
    const gap = LABEL_GAP_PX / px;
    // Above a horizontal guide, left of a vertical one.
    const label = g.axis === 'y' ? { x: mid, y: g.pos - gap, text } : { x: g.pos - gap - w / 2, y: mid + h / 2, text };
    const rect = { x0: label.x - w / 2, y0: label.y - h, x1: label.x + w / 2, y1: label.y };
    if (taken.some((r) => overlaps(r, rect))) continue;
    taken.push(rect);
    labels.push(label);
  }
  return labels;
}

function ends(g: GuideLine): [number, number, number, number] {
  return g.axis === 'x' ? [g.pos, g.min, g.pos, g.max] : [g.min, g.pos, g.max, g.pos];
}

function LineGuide({ g, px }: { g: GuideLine; px: number }) {
  const [x1, y1, x2, y2] = ends(g);
  const t = TICK_PX / px;
  const ticks =
    g.axis === 'x'
      ? [[x1 - t, y1, x1 + t, y1], [x2 - t, y2, x2 + t, y2]]
      : [[x1, y1 - t, x1, y1 + t], [x2, y2 - t, x2, y2 + t]];
  return (
    <g className={g.spacingMm === undefined ? 'ss-guide' : 'ss-guide ss-guide-gap'}>
      <line x1={x1} y1={y1} x2={x2} y2={y2} />
      {ticks.map(([a, b, c, d], i) => (
        <line key={i} x1={a} y1={b} x2={c} y2={d} />
      ))}
    </g>
  );
}

export function GuideLayer({ gesture, px, quarters }: { gesture: GestureStore; px: number; quarters: number }) {
  const guides = useStore(gesture, (s) => s.guides);
  if (guides.length === 0) return null;
  return (
    <g className="ss-guides" strokeWidth={1 / px} pointerEvents="none">
      {guides.map((g, i) =>
        'axis' in g ? (
          <LineGuide key={i} g={g} px={px} />
        ) : (
          <line key={i} className="ss-guide" x1={g.segment.a.x} y1={g.segment.a.y} x2={g.segment.b.x} y2={g.segment.b.y} />
        ),
      )}
      {spacingLabels(guides, px).map((l, i) => (
        // Turned back with the view, so the numbers stay upright.
        <text key={i} className="ss-guide-label" x={l.x} y={l.y} fontSize={LABEL_PX / px} strokeWidth={3 / px} textAnchor="middle" transform={`rotate(${90 * quarters} ${l.x} ${l.y})`}>
          {l.text}
        </text>
      ))}
    </g>
  );
}
