/**
 * The thread look on a 2D canvas, for pages without WebGL2 and for the
 * tiled picture layer: a dark body, the colour, and at closer zoom a shadow,
 * a twist of dashes and highlights. The context draws in design millimetres
 * (its transform holds the view); `scale` is pixels per millimetre, which
 * picks how much detail is worth drawing.
 *
 *   ctx.setTransform(view.scale, 0, 0, view.scale, view.tx, view.ty);
 *   paintThreadRuns(ctx, runs, '#c0392b', view.scale);
 */
import type { Point } from '../model/path';
import type { InstanceBuffers } from './instance-buffers';

export type ThreadDetail = 'full' | 'capsules' | 'flat';

export function threadDetail(scale: number): ThreadDetail {
  if (scale >= 10) return 'full';
  return scale >= 4.5 ? 'capsules' : 'flat';
}

/** Mixes a six-digit hex colour towards black (t < 0) or white (t > 0); other colour texts stay. */
export function mixHex(hex: string, t: number): string {
  const m = /^#([0-9a-f]{6})$/i.exec(hex);
  if (!m) return hex;
  const n = parseInt(m[1]!, 16);
  const channel = (c: number) => Math.round(t >= 0 ? c + (255 - c) * t : c * (1 + t));
  const out = [(n >> 16) & 255, (n >> 8) & 255, n & 255].map(channel);
  return `#${out.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

interface Stroke {
  readonly color: string;
  readonly width: number;
  readonly alpha: number;
  readonly dash?: readonly number[];
  readonly dashOffset?: number;
  readonly shift?: Point;
}

function strokesFor(color: string, w: number, detail: ThreadDetail): Stroke[] {
  const strokes: Stroke[] = [];
  if (detail !== 'flat') strokes.push({ color: '#000', width: 1.2 * w, alpha: 0.2, shift: { x: 0.18 * w, y: 0.26 * w } });
  strokes.push({ color: mixHex(color, -0.42), width: w, alpha: 1 }, { color, width: 0.72 * w, alpha: 1 });
  if (detail === 'full') {
    strokes.push(
      { color: mixHex(color, -0.55), width: 0.85 * w, alpha: 0.35, dash: [0.16, 0.3], dashOffset: 0.23 },
      { color: mixHex(color, 0.3), width: 0.5 * w, alpha: 0.5, dash: [0.24, 0.22] },
      { color: mixHex(color, 0.6), width: 0.24 * w, alpha: 0.6, dash: [0.16, 0.3], dashOffset: -0.02, shift: { x: -0.06 * w, y: -0.1 * w } },
    );
  }
  return strokes;
}

/**
 * A stitch in place: canvases draw no caps on a segment of length zero, so
 * the dot is a segment too short to see, whose round caps make the circle.
 */
function dot(ctx: Ctx, p: Point, shift: Point): void {
  ctx.lineTo(p.x + shift.x + 1e-4, p.y + shift.y);
}

function tracePaths(ctx: Ctx, runs: readonly (readonly Point[])[], detail: ThreadDetail, shift: Point): void {
  ctx.beginPath();
  for (const run of runs) {
    if (run.length === 0) continue;
    if (detail === 'flat') {
      ctx.moveTo(run[0]!.x + shift.x, run[0]!.y + shift.y);
      if (run.length === 1) dot(ctx, run[0]!, shift);
      for (let i = 1; i < run.length; i += 1) ctx.lineTo(run[i]!.x + shift.x, run[i]!.y + shift.y);
      continue;
    }
    // Every stitch its own segment: the round caps make capsules.
    if (run.length === 1) {
      ctx.moveTo(run[0]!.x + shift.x, run[0]!.y + shift.y);
      dot(ctx, run[0]!, shift);
      continue;
    }
    for (let i = 1; i < run.length; i += 1) {
      const a = run[Math.max(0, i - 1)]!;
      ctx.moveTo(a.x + shift.x, a.y + shift.y);
      ctx.lineTo(run[i]!.x + shift.x, run[i]!.y + shift.y);
    }
  }
}

/** How many strokes, one over the other, make a thread at this scale. */
export function threadStrokeCount(scale: number): number {
  return strokesFor('#000000', 1, threadDetail(scale)).length;
}

/**
 * Strokes the runs (millimetres) in one thread colour; with `strokes`, only
 * those strokes of the thread's look (the body first, the highlights last),
 * so that a run painted in pieces can still lay each stroke over all of it.
 */
export function paintThreadRuns(
  ctx: Ctx,
  runs: readonly (readonly Point[])[],
  color: string,
  scale: number,
  strokes?: { readonly from: number; readonly to: number },
): void {
  const detail = threadDetail(scale);
  const w = Math.max(0.4, 1.1 / Math.max(scale, 1e-9));
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  const all = strokesFor(color, w, detail);
  for (const stroke of strokes ? all.slice(strokes.from, strokes.to) : all) {
    tracePaths(ctx, runs, detail, stroke.shift ?? { x: 0, y: 0 });
    ctx.globalAlpha = stroke.alpha;
    ctx.strokeStyle = stroke.color;
    ctx.lineWidth = stroke.width;
    ctx.setLineDash(stroke.dash ? [...stroke.dash] : []);
    ctx.lineDashOffset = stroke.dashOffset ?? 0;
    ctx.stroke();
  }
  ctx.restore();
}

const channelHex = (c: number) => Math.round(Math.min(1, Math.max(0, c)) * 255).toString(16).padStart(2, '0');

/**
 * Instance data as runs of one colour each: consecutive segments that join
 * and share a colour make one run. The 2D stand-in for the thread renderer.
 */
export function instanceRuns(buffers: InstanceBuffers, start = 0, count = buffers.count): { color: string; points: Point[] }[] {
  const { segs, cols } = buffers;
  const end = Math.min(buffers.count, start + count);
  const runs: { color: string; points: Point[] }[] = [];
  let last: { color: string; points: Point[] } | null = null;
  for (let k = Math.max(0, start); k < end; k += 1) {
    const color = `#${channelHex(cols[k * 3]!)}${channelHex(cols[k * 3 + 1]!)}${channelHex(cols[k * 3 + 2]!)}`;
    const a = { x: segs[k * 4]!, y: segs[k * 4 + 1]! };
    const b = { x: segs[k * 4 + 2]!, y: segs[k * 4 + 3]! };
    const tail = last?.points[last.points.length - 1];
    if (last && last.color === color && tail && tail.x === a.x && tail.y === a.y) {
      last.points.push(b);
      continue;
    }
    last = { color, points: a.x === b.x && a.y === b.y ? [a] : [a, b] };
    runs.push(last);
  }
  return runs;
}

/**
 * A channel as the number its two hex digits in `instanceRuns` stand for,
 * 256 where they would read "NaN": the same colours compare equal without
 * a string per segment, which for a large fill took tens of milliseconds.
 */
function channelCode(c: number): number {
  const v = Math.round(Math.min(1, Math.max(0, c)) * 255);
  return Number.isNaN(v) ? 256 : v;
}

/**
 * Where `instanceRuns` would start its runs in [start, start + count), and
 * the end last: the same cuts, found without making the points.
 */
export function instanceRunBounds(buffers: InstanceBuffers, start = 0, count = buffers.count): number[] {
  const { segs, cols } = buffers;
  const end = Math.min(buffers.count, start + count);
  const key = (k: number) => (channelCode(cols[k * 3]!) * 512 + channelCode(cols[k * 3 + 1]!)) * 512 + channelCode(cols[k * 3 + 2]!);
  const bounds: number[] = [];
  let previous = -1;
  for (let k = Math.max(0, start); k < end; k += 1) {
    const colour = key(k);
    const joins = bounds.length > 0 && colour === previous && segs[(k - 1) * 4 + 2] === segs[k * 4] && segs[(k - 1) * 4 + 3] === segs[k * 4 + 1];
    if (!joins) bounds.push(k);
    previous = colour;
  }
  bounds.push(Math.max(Math.max(0, start), end));
  return bounds;
}

/** Draws instance data the way the thread renderer would, on a 2D canvas already sized and cleared. */
export function paintInstances(ctx: Ctx, buffers: InstanceBuffers, scale: number, tx: number, ty: number, ratio: number, range?: { start: number; count: number }): void {
  ctx.save();
  ctx.setTransform(scale * ratio, 0, 0, scale * ratio, tx * ratio, ty * ratio);
  const runs = instanceRuns(buffers, range?.start ?? 0, range?.count ?? buffers.count);
  // One painter call per colour run keeps the draw order of the stitches.
  for (const run of runs) paintThreadRuns(ctx, [run.points], run.color, scale * ratio);
  ctx.restore();
}
