// Stitch segments as the thread renderer takes them: one instance per
// segment, its ends in millimetres, its colour and its depth (later stitches
// larger, so they lie in front).
import type { Point } from '../model/path';

export interface InstanceBuffers {
  /** x0, y0, x1, y1 per segment. */
  readonly segs: Float32Array;
  /** red, green, blue per segment, 0…1. */
  readonly cols: Float32Array;
  /** 0…1 per segment. */
  readonly depth: Float32Array;
  readonly count: number;
  /** Object id → its segments. */
  readonly ranges: ReadonlyMap<string, { readonly start: number; readonly count: number }>;
}

/** "#rrggbb" or "#rgb" to 0…1 channels; anything else is mid grey. */
export function hexChannels(hex: string): [number, number, number] {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(hex);
  const digits = short ? short.slice(1).map((c) => c + c).join('') : /^#([0-9a-f]{6})$/i.exec(hex)?.[1];
  if (!digits) return [0.5, 0.5, 0.5];
  const n = parseInt(digits, 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255];
}

/** Plain runs in one colour: segment k of n at depth k/(n − 1), a single one at 0.5. */
export function runInstanceBuffers(runs: readonly (readonly Point[])[], hex: string): InstanceBuffers {
  const count = runs.reduce((sum, run) => sum + Math.max(0, run.length - 1), 0);
  const segs = new Float32Array(count * 4);
  const cols = new Float32Array(count * 3);
  const depth = new Float32Array(count);
  const [r, g, b] = hexChannels(hex);
  let k = 0;
  for (const run of runs) {
    for (let i = 1; i < run.length; i += 1, k += 1) {
      segs.set([run[i - 1]!.x, run[i - 1]!.y, run[i]!.x, run[i]!.y], k * 4);
      cols.set([r, g, b], k * 3);
      depth[k] = count === 1 ? 0.5 : k / (count - 1);
    }
  }
  return { segs, cols, depth, count, ranges: new Map() };
}

/** The bytes the three arrays take, as the memory budget counts them. */
export const instanceBytes = (b: InstanceBuffers) => b.segs.byteLength + b.cols.byteLength + b.depth.byteLength;

const isStep = (s: readonly { cmd: string }[], i: number) => i > 0 && s[i]!.cmd === 'stitch' && s[i - 1]!.cmd === 'stitch';

/**
 * The whole plan as instances: one segment per stitch-to-stitch step in its
 * thread colour, shaded a little by its position across the stitch so rows
 * of one colour stay apart, later stitches in front. `steps[i]` is the
 * number of segments before command i, for drawing up to a playback position.
 * A step whose end command is not `drawn` (a hidden object's) is left out.
 */
export function planInstanceBuffers(
  plan: { stitches: readonly { x: number; y: number; cmd: string }[]; threadOrder: readonly { hex: string }[] },
  drawn: (command: number) => boolean = () => true,
): InstanceBuffers & { readonly steps: Uint32Array } {
  const s = plan.stitches;
  const steps = new Uint32Array(s.length + 1);
  let count = 0;
  for (let i = 0; i < s.length; i += 1) {
    steps[i] = count;
    if (isStep(s, i) && drawn(i)) count += 1;
  }
  steps[s.length] = count;
  const segs = new Float32Array(count * 4);
  const cols = new Float32Array(count * 3);
  const depth = new Float32Array(count);
  const threads = plan.threadOrder.map((t) => hexChannels(t.hex));
  let colour = 0;
  let k = 0;
  for (let i = 0; i < s.length; i += 1) {
    if (s[i]!.cmd === 'colorChange') colour += 1;
    if (!isStep(s, i) || !drawn(i)) continue;
    const a = s[i - 1]!;
    const b = s[i]!;
    segs.set([a.x, a.y, b.x, b.y], k * 4);
    const len = Math.hypot(b.x - a.x, b.y - a.y);
    const across = len > 0 ? (((a.x + b.x) / 2) * -(b.y - a.y) + ((a.y + b.y) / 2) * (b.x - a.x)) / len : 0;
    const shade = 1 + 0.05 * Math.sin(0.9 * across + 1.7);
    const [r, g, bl] = threads.length === 0 ? [0.27, 0.27, 0.27] : threads[Math.min(colour, threads.length - 1)]!;
    cols.set([Math.min(1, r * shade), Math.min(1, g * shade), Math.min(1, bl * shade)], k * 3);
    depth[k] = 0.07 + 0.85 * (count > 1 ? k / (count - 1) : 0);
    k += 1;
  }
  return { segs, cols, depth, count, ranges: new Map(), steps };
}
