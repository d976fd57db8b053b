// The freehand tool on a hand stroke of 2,000 samples (a loose spiral of
// about 700 mm): the time from the release to the committed path, and one
// frame's live recompute with the stitch picture on, for a running line, a
// satin line and a closed fill.
// Run with: npx vitest bench --run bench/freehand.bench.ts
import { afterAll, beforeAll, bench, describe } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { at, toolContext } from '../tools/testing';
import { FreehandTool } from '../tools/freehand/freehand-tool';

const SAMPLES = 2000;
const SNAPSHOT = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.6, machineSpeedSpm: 800 };

// A spiral stays open; a circle walked twice round closes at its first pass.
const spiral = Array.from({ length: SAMPLES }, (_, i) => {
  const a = i * 0.012;
  const r = 8 + i * 0.018;
  return [r * Math.cos(a), r * Math.sin(a)] as const;
});
const circle = Array.from({ length: SAMPLES }, (_, i) => {
  const a = (i / SAMPLES) * 2 * Math.PI * 0.995;
  return [30 * Math.cos(a), 30 * Math.sin(a)] as const;
});

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

/** A tool with the whole stroke pressed and moved, its frame waiting to run. */
function pressed(points: readonly (readonly [number, number])[], stitch: 'running' | 'satin' = 'running') {
  const made = toolContext(core);
  made.editor.getState().setTool('freehand');
  made.view.getState().setFreehandStitch(stitch);
  const frames: (() => void)[] = [];
  const tool = new FreehandTool(made.context, (run) => frames.push(run), () => performance.now(), () => SNAPSHOT);
  tool.enter();
  tool.pointerDown(at(...points[0]!));
  for (const p of points.slice(1)) tool.pointerMove(at(...p));
  return { tool, frames, made };
}

// Each round presses a stroke of its own first; the bench's figure counts
// the press too, so the release and the frame are also timed alone and
// their medians printed at the end.
const alone = new Map<string, number[]>();
function timed(name: string, run: () => void) {
  const start = performance.now();
  run();
  const list = alone.get(name) ?? [];
  list.push(performance.now() - start);
  alone.set(name, list);
}

afterAll(() => {
  for (const [name, list] of alone) {
    const sorted = [...list].sort((a, b) => a - b);
    console.log(`${name}: median ${sorted[Math.floor(sorted.length / 2)]!.toFixed(3)} ms over ${sorted.length}`);
  }
});

describe('freehand stroke of 2,000 samples', () => {
  bench('press and 2,000 moves (the baseline)', () => {
    pressed(spiral).tool.cancel();
  });
  bench('press, moves and release to the committed path', () => {
    const { tool } = pressed(spiral);
    timed('release to committed path', () => tool.pointerUp(at(...spiral.at(-1)!)));
  });
});

describe('live recompute of one frame, stitch picture on', () => {
  for (const [name, points, stitch] of [
    ['open running line', spiral, 'running'],
    ['open satin line', spiral, 'satin'],
    ['closed fill', circle, 'running'],
  ] as const) {
    bench(`press, moves and one frame: ${name}`, () => {
      const { tool, frames } = pressed(points, stitch);
      timed(`live frame, ${name}`, () => frames.shift()!());
      tool.cancel();
    });
  }
});
