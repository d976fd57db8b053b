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
