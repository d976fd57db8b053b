// Alignment snapping of a drag on the 300-object layout of the interface
// benchmarks (20 columns of 4.5 mm, 15 rows of 6 mm): the targets made once
// when a drag starts, and one frame's move, copy and scale snap, which cross
// the targets back by their number.
// Run with: npx vitest bench --run bench/snapping.bench.ts
import { beforeAll, bench, describe } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { SnapItem, SnapTargets } from '../engine/operations/snapping';
import { SnapAspect } from '../engine/operations/snapping';
import { readCoreWasm } from '../engine/testing';

let core: Core;
let targets: SnapTargets;
const items: SnapItem[] = Array.from({ length: 299 }, (_, i) => {
  const x = -45 + ((i + 1) % 20) * 4.5;
  const y = -45 + Math.floor((i + 1) / 20) * 6;
  return { box: { minX: x, minY: y, maxX: x + 3.5, maxY: y + 4.5 }, unit: `o:${i}` };
});
const moving = { minX: -45, minY: -45, maxX: -41.5, maxY: -40.5 };
let frame = 0;

beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  targets = core.snapTargets(items, { widthMm: 100, heightMm: 100 });
});

describe('alignment snapping of 300 objects', () => {
  bench('targets when a drag starts', () => {
    core.snapTargets(items, { widthMm: 100, heightMm: 100 });
  });
  bench('one frame of a move', () => {
    frame = (frame + 1) % 200;
    core.snapMove(moving, { x: frame * 0.37, y: frame * 0.21 }, targets, 1.2);
  });
  bench('one frame of an Alt copy', () => {
    frame = (frame + 1) % 200;
    core.snapCopyMove(moving, { x: frame * 0.37, y: 0.5 }, targets, 1.2);
  });
  bench('one frame of a corner scale', () => {
    frame = (frame + 1) % 200;
    core.snapScale(moving, 'se', 1 + frame * 0.05, 1 + frame * 0.05, targets, 1.2, SnapAspect.Kept);
  });
});
