import { describe, expect, it } from 'vitest';
import type { Point } from '../model/path';
import type { Project } from '../model/project';
import { runInstanceBuffers } from '../preview/instance-buffers';
import { mixHex } from '../preview/thread-paint';
import { PAINT_STEP_INSTANCES, pictureSteps } from './picture-steps';

// A 2D context that keeps, for every stroke, its colour and how many
// segments it drew.
function recordingContext() {
  const strokes: { color: string; segments: number }[] = [];
  let segments = 0;
  const ctx = {
    canvas: { width: 400, height: 300 },
    strokeStyle: '',
    save() {},
    restore() {},
    setTransform() {},
    setLineDash() {},
    beginPath() {
      segments = 0;
    },
    moveTo() {},
    lineTo() {
      segments += 1;
    },
    stroke() {
      strokes.push({ color: String(ctx.strokeStyle), segments });
    },
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, strokes };
}

const line = (n: number, y: number): Point[] => Array.from({ length: n + 1 }, (_, i) => ({ x: i * 0.1, y }));

function paint(runs: { points: Point[]; hex: string }[]) {
  const parts = runs.map((r) => runInstanceBuffers([r.points], r.hex));
  const count = parts.reduce((n, p) => n + p.count, 0);
  const join = (key: 'segs' | 'cols' | 'depth', width: number) => {
    const out = new Float32Array(count * width);
    let at = 0;
    for (const p of parts) {
      out.set(p[key], at);
      at += p.count * width;
    }
    return out;
  };
  const buffers = { segs: join('segs', 4), cols: join('cols', 3), depth: join('depth', 1), count, ranges: new Map() };
  const project = { objects: [] } as unknown as Project;
  const view = { project, viewport: { scale: 1, tx: 0, ty: 0 }, width: 400, height: 300, colours: new Map() };
  const { ctx, strokes } = recordingContext();
  for (const step of pictureSteps(ctx, { buffers, order: [] }, view, 1, null)) step();
  return strokes;
}

describe('the 2D painter in steps', () => {
  it('lays each stroke of a long run over all of its pieces before the next stroke', () => {
    const long = 3 * PAINT_STEP_INSTANCES + 10;
    const strokes = paint([
      { points: line(long, 0), hex: '#c03020' },
      { points: line(5, 4), hex: '#2040c0' },
    ]);
    const body = mixHex('#c03020', -0.42);
    const red = strokes.filter((s) => s.color === body || s.color === '#c03020');
    // Every piece's dark body first, then every piece's colour: painted in
    // pieces body and colour in turn, a piece's body would cover the colour
    // of the piece before it where they meet.
    expect(red.map((s) => s.color)).toEqual([...Array(4).fill(body), ...Array(4).fill('#c03020')]);
    expect(red.filter((s) => s.color === body).reduce((n, s) => n + s.segments, 0)).toBe(long);
    // The short run after it is painted whole, after the long one.
    expect(strokes.slice(-2).map((s) => s.segments)).toEqual([5, 5]);
  });

  it('never cuts a run that fits a step, and fills steps with whole runs', () => {
    const runs = Array.from({ length: 7 }, (_, i) => ({ points: line(500, i), hex: i % 2 ? '#102030' : '#302010' }));
    const strokes = paint(runs);
    // Seven runs of 500, each stroked whole (body and colour), in sewing order.
    expect(strokes.map((s) => s.segments)).toEqual(Array(14).fill(500));
    expect(strokes.filter((_, i) => i % 2 === 1).map((s) => s.color)).toEqual(runs.map((r) => r.hex));
  });
});
