// Where the icon help puts its labels and arrows: a column of labels beside
// the icons of one screen area (two columns when the icons sit too close for
// one), each label joined to its icon by an arrow. Pure arithmetic over the
// icons' rectangles and the free part of the window.

export interface HelpRect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface IconHelpPage {
  readonly id: string;
  readonly side: 'left' | 'right';
  /** Labels above the icons, in a row, as for a panel's head. */
  readonly attach?: 'top';
  /** Labels spread out over their slots rather than beside their icons. */
  readonly spread?: boolean;
  readonly keys: readonly string[];
}

export interface HelpTarget {
  readonly key: string;
  readonly rect: HelpRect;
}

export interface HelpLimits {
  readonly top: number;
  readonly bottom: number;
  readonly left: number;
  readonly right: number;
}

export interface HelpLabel {
  readonly key: string;
  readonly left: number;
  readonly top: number;
  readonly width: number;
  /** Text lines shown under the name. */
  readonly lines: number;
  readonly height: number;
  /** The arrow from the label's name line to its icon, as SVG path data. */
  readonly arrow: string;
  /** Where the arrow ends, for its head. */
  readonly tip: { readonly x: number; readonly y: number; readonly towards: 'left' | 'right' | 'down' };
}

const NAME_LINE = 19;
const TEXT_LINE = 16;
const NAME_GAP = 2;
const LABEL_GAP = 10;
const COLUMN_GAP = 34;
const EDGE_GAP = 52;
const MIN_COLUMN = 168;

const rightOf = (r: HelpRect) => r.left + r.width;
const middleY = (r: HelpRect) => r.top + r.height / 2;
const clamp = (v: number, low: number, high: number) => Math.max(low, Math.min(v, high));

/** Text lines that fit in `h` px under a name line. */
export const linesIn = (h: number, max: number) => clamp(Math.floor((h - 21) / TEXT_LINE), 0, max);

/** The help page's labels over the visible targets; none when no target is visible. */
export function layoutIconHelp(page: IconHelpPage, found: readonly HelpTarget[], limits: HelpLimits): HelpLabel[] {
  if (found.length === 0) return [];
  const top = page.attach === 'top';
  const targets = [...found].sort((a, b) => (top ? rightOf(b.rect) - rightOf(a.rect) : middleY(a.rect) - middleY(b.rect)));
  const right = page.side === 'right';
  const edge = right ? Math.max(...targets.map((t) => rightOf(t.rect))) + EDGE_GAP : Math.min(...targets.map((t) => t.rect.left)) - EDGE_GAP;
  const room = right ? limits.right - edge : edge - limits.left;
  const maxLines = page.spread ? 2 : 3;
  const centres = targets.map((t) => middleY(t.rect));
  const gaps = centres.slice(1).map((c, i) => Math.abs(c - centres[i]!));
  const nearest = gaps.length > 0 ? Math.min(...gaps) : 56;
  const twoColumns = !page.spread && room >= 2 * MIN_COLUMN + COLUMN_GAP && linesIn(nearest - 10, maxLines) < 2;
  const width = Math.min(page.spread ? 360 : 300, twoColumns ? room / 2 - 17 : Math.max(MIN_COLUMN, room));

  const perLabel = (NAME_LINE + NAME_GAP + TEXT_LINE * maxLines + LABEL_GAP) / (twoColumns ? 2 : 1);
  const blockHeight = Math.min(limits.bottom - limits.top, targets.length * perLabel);
  const slot = blockHeight / targets.length;
  const highest = Math.min(...targets.map((t) => t.rect.top));
  const spanMiddle = (centres[0]! + centres.at(-1)!) / 2;
  const blockTop = top
    ? Math.max(limits.top, highest - 26 - blockHeight)
    : clamp(spanMiddle - blockHeight / 2, limits.top, limits.bottom - blockHeight);
  const lines = page.spread
    ? linesIn(slot - 10, maxLines)
    : linesIn((twoColumns ? 2 * nearest : nearest) - 10, maxLines);
  const height = NAME_LINE + (lines > 0 ? NAME_GAP + TEXT_LINE * lines : 0);

  const wanted = targets.map((_, i) => (page.spread || top ? blockTop + slot * i + (slot - height) / 2 : centres[i]! - height / 2));
  const first = targets.map((_, i) => i).filter((i) => !twoColumns || i % 2 === 0);
  const ys = new Array<number>(targets.length);
  let previous = -Infinity;
  for (const i of first) {
    ys[i] = Math.max(wanted[i]!, previous + 8);
    previous = ys[i]! + height;
  }
  const lastFirst = first.at(-1)!;
  const overflow = ys[lastFirst]! + height - limits.bottom;
  const shift = overflow > 0 ? -overflow : 0;
  for (const i of first) ys[i] = ys[i]! + shift;
  const underflow = limits.top - ys[first[0]!]!;
  if (underflow > 0) for (const i of first) ys[i] = ys[i]! + underflow;
  if (twoColumns) {
    for (let i = 1; i < targets.length; i += 2) {
      const before = ys[i - 1]! + height;
      const after = i + 1 < targets.length ? ys[i + 1]! : before + 5 + NAME_LINE;
      ys[i] = (before + after) / 2 - NAME_LINE / 2;
    }
  }

  return targets.map((target, i) => {
    const second = twoColumns && i % 2 === 1;
    const column = right ? edge + (second ? width + COLUMN_GAP : 0) : edge - width - (second ? width + COLUMN_GAP : 0);
    const y = ys[i]!;
    return { key: target.key, left: column, top: y, width, lines, height, ...arrowOf(target.rect, column, y, width, right, top, second, edge) };
  });
}

function arrowOf(rect: HelpRect, left: number, top: number, width: number, right: boolean, attached: boolean, second: boolean, edge: number) {
  const y = top + NAME_LINE / 2;
  const startX = right ? left - 4 : left + width + 4;
  // A second-column label first runs past the first column.
  const runX = second ? (right ? edge - 10 : edge + 10) : startX;
  const lead = second ? `M ${startX} ${y} H ${runX}` : `M ${startX} ${y}`;
  if (attached) {
    const x = rect.left + rect.width / 2;
    const end = rect.top - 9;
    const bend = Math.min(10, Math.abs(runX - x), Math.abs(end - y));
    const dir = x < runX ? -1 : 1;
    const arrow = `${lead} H ${x - dir * bend} Q ${x} ${y} ${x} ${y + bend} V ${end}`;
    return { arrow, tip: { x, y: end, towards: 'down' as const } };
  }
  const x = right ? rightOf(rect) + 8 : rect.left - 8;
  const ty = middleY(rect);
  const control = clamp(Math.abs(runX - x) * 0.4, 20, 60);
  const c1 = right ? runX - control : runX + control;
  const c2 = right ? x + control : x - control;
  const arrow = `${lead} C ${c1} ${y} ${c2} ${ty} ${x} ${ty}`;
  return { arrow, tip: { x, y: ty, towards: right ? ('left' as const) : ('right' as const) } };
}

