import { describe, expect, it } from 'vitest';
import type { Point } from '../../model/path';
import type { StitchParams } from '../../model/stitch-params';
import { LiveStitches, SLOW_REUSE_MS, type StitchDefaults, type StrokeShape } from './live-stitches';

const defaults: StitchDefaults = {
  running: { mode: 'running', stitchLenMm: 2.5 } as StitchParams,
  fill: { mode: 'fill', angleDeg: 0 } as unknown as StitchParams,
  satin: { mode: 'satin', widthMm: 2.5, spacingMm: 0.24, underlay: 'zigzag', cap: 'auto' } as StitchParams,
  snapshot: { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.6, machineSpeedSpm: 800 },
};

function square(size: number, extra = 0): Point[] {
  const points = [{ x: 0, y: 0 }, { x: size, y: 0 }, { x: size, y: size }, { x: 0, y: size }];
  for (let i = 0; i < extra; i += 1) points.push({ x: 0, y: size - 0.01 * (i + 1) });
  return points;
}

/** A core whose closed computations take `tookMs` on the clock it shares with the stitcher. */
function fakeCore(tookMs: number) {
  let now = 0;
  const calls: string[] = [];
  const run = (name: string) => {
    calls.push(name);
    now += tookMs;
    return new Float64Array([calls.length, 0]);
  };
  const core = {
    runningLine: () => run('runningLine'),
    quickZigzag: () => run('quickZigzag'),
    fillPath: () => ({ underlay: [], cover: [run('fillPath')] }),
    satinPath: () => [run('satinPath')],
  };
  const clock = { now: () => now, advance: (ms: number) => (now += ms) };
  return { core, calls, clock };
}

const closed = (points: Point[], stitch: 'running' | 'satin' = 'running'): StrokeShape => ({ points, closed: true, stitch, widthMm: 3 });

describe('live stitches of a closed stroke', () => {
  it.each([
    // [what, ms a computation takes, the second stroke, ms between, computed again]
    ['the same shape is reused', 2, closed(square(10)), 0, false],
    ['a changed shape is computed again', 2, closed(square(10, 3)), 0, true],
    ['changed parameters are computed again', 2, closed(square(10), 'satin'), 0, true],
    ['after a slow computation a changed shape is reused for a while', 20, closed(square(10, 3)), SLOW_REUSE_MS - 20, false],
    ['and computed again once that while is over', 20, closed(square(10, 3)), SLOW_REUSE_MS + 1, true],
  ] as const)('%s', (_what, tookMs, second, waitMs, again) => {
    const { core, calls, clock } = fakeCore(tookMs);
    const stitches = new LiveStitches(core, clock.now);
    const first = stitches.runs(closed(square(10)), defaults);
    clock.advance(waitMs);
    const next = stitches.runs(second, defaults);
    expect(calls).toHaveLength(again ? 2 : 1);
    expect(next === first).toBe(!again);
  });

  it('stitches a satin area with the satin defaults, no underlay and the chosen width', () => {
    const seen: unknown[] = [];
    const { core } = fakeCore(1);
    const stitches = new LiveStitches({ ...core, satinPath: (_path, params, options) => (seen.push(params, options), []) }, () => 0);
    stitches.runs(closed(square(10), 'satin'), defaults);
    expect(seen).toEqual([
      { mode: 'satin', widthMm: 3, spacingMm: 0.24, underlay: 'none', cap: 'auto', style: 'auto' },
      { maxStitchMm: 8 },
    ]);
  });

  it('shows nothing where the engine refuses the shape, and starts afresh for a new stroke', () => {
    const { core, calls } = fakeCore(1);
    const failing = new LiveStitches({ ...core, fillPath: () => { throw new Error('no'); } }, () => 0);
    expect(failing.runs(closed(square(10)), defaults)).toEqual([]);
    const stitches = new LiveStitches(core, () => 0);
    stitches.runs(closed(square(10)), defaults);
    stitches.reset();
    stitches.runs(closed(square(10)), defaults);
    expect(calls).toEqual(['fillPath', 'fillPath']);
  });
});
