import { describe, expect, it } from 'vitest';
import type { BlockFigures } from '../../engine/operations/machine';
import { densityOf } from '../../preview/playback';
import { INITIAL_RESIZE, resizeBox, resizeChanges, resizeReadout, withAspectLocked, withHeight, withScale, withWidth } from './resize-state';

// Thread that lays `lpm` rows per millimetre over `area`: the estimate divides by 1.25 × 1.15.
const threadFor = (lpm: number, area: number) => lpm * 1.25 * 1.15 * area;

const square = (side: number, lpm: number, stitchCount = 100): BlockFigures => ({
  hasPoints: true,
  minX: -side / 2,
  minY: -side / 2,
  maxX: side / 2,
  maxY: side / 2,
  stitchCount,
  threadMm: threadFor(lpm, side * side),
});

describe('the density estimate', () => {
  it.each<[string, number, 'high' | 'medium' | 'low']>([
    // The thresholds themselves, a hair above so that the thread figure's rounding cannot drop below them.
    ['2.5 rows a millimetre is dense', 2.5 + 1e-9, 'high'],
    ['just below 2.5 is medium', 2.49, 'medium'],
    ['1.2 is medium', 1.2 + 1e-9, 'medium'],
    ['just below 1.2 is loose', 1.19, 'low'],
  ])('%s', (_name, lpm, band) => {
    const estimate = densityOf(10, 100, threadFor(lpm, 100))!;
    expect(estimate.band).toBe(band);
    expect(estimate.linesPerMm).toBeCloseTo(lpm, 9);
    expect(estimate.spacingMm).toBeCloseTo(1 / lpm, 9);
  });

  it.each<[string, number, number, number]>([
    ['no area', 10, 0, 50],
    ['no stitches', 0, 100, 50],
    ['no thread', 10, 100, 0],
  ])('is none with %s', (_name, stitches, area, thread) => {
    expect(densityOf(stitches, area, thread)).toBeNull();
  });
});

describe('the resize readout', () => {
  const medium = square(10, 1.5);
  const box = resizeBox(medium)!;

  it('warns when enlarging plain stitches turns a medium block loose, not at 104 % nor for live blocks', () => {
    const big = resizeReadout(medium, box, withScale(INITIAL_RESIZE, 150), true);
    expect([big.now?.band, big.after?.band, big.loose]).toEqual(['medium', 'low', true]);
    expect(resizeReadout(medium, box, withScale(INITIAL_RESIZE, 104), true).loose).toBe(false);
    expect(resizeReadout(medium, box, withScale(INITIAL_RESIZE, 150), false).loose).toBe(false);
    // A block that is loose already is not warned about again.
    expect(resizeReadout(square(10, 1), box, withScale(INITIAL_RESIZE, 150), true).loose).toBe(false);
  });

  it('grows the thread with the root of the area, so halving the size doubles the rows', () => {
    const after = resizeReadout(medium, box, withScale(INITIAL_RESIZE, 50), true).after!;
    expect(after.linesPerMm).toBeCloseTo(3, 9);
    expect(after.band).toBe('high');
  });

  it('gives a straight line a density by counting its width as 0.01 mm', () => {
    const line: BlockFigures = { hasPoints: true, minX: 0, minY: 0, maxX: 10, maxY: 0, stitchCount: 5, threadMm: 10 };
    expect(resizeReadout(line, resizeBox(line)!, INITIAL_RESIZE, true).now).not.toBeNull();
  });
});

describe('the resize fields', () => {
  const box = { w: 40, h: 20, center: { x: 0, y: 0 } };

  it('keeps the aspect while locked and lets width and height go their own ways once unlocked', () => {
    expect(withWidth(INITIAL_RESIZE, 80, box)).toMatchObject({ fx: 2, fy: 2 });
    expect(withHeight(INITIAL_RESIZE, 10, box)).toMatchObject({ fx: 0.5, fy: 0.5 });
    const free = withAspectLocked(INITIAL_RESIZE, false);
    expect(withWidth(free, 80, box)).toMatchObject({ fx: 2, fy: 1 });
    expect(withHeight(withWidth(free, 80, box), 30, box)).toMatchObject({ fx: 2, fy: 1.5 });
    // Locking again makes the height follow the width.
    expect(withAspectLocked({ ...free, fx: 2, fy: 1.5 }, true)).toMatchObject({ fx: 2, fy: 2, aspectLocked: true });
  });

  it('leaves a side of no extent alone', () => {
    expect(withWidth(INITIAL_RESIZE, 30, { ...box, w: 0 })).toBe(INITIAL_RESIZE);
  });

  it.each<[string, number, number, boolean]>([
    ['unchanged', 1, 1, false],
    ['within a ten-thousandth', 1.00005, 0.99995, false],
    ['doubled', 2, 2, true],
    ['one side only', 1, 1.5, true],
    ['a factor of zero', 0, 2, false],
  ])('Resize has work when %s', (_name, fx, fy, changes) => {
    expect(resizeChanges({ ...INITIAL_RESIZE, fx, fy })).toBe(changes);
  });

  it('has no box for blocks without a single command', () => {
    expect(resizeBox({ hasPoints: false, minX: 0, minY: 0, maxX: 0, maxY: 0, stitchCount: 0, threadMm: 0 })).toBeNull();
  });
});
