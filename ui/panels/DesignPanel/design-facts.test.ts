import { describe, expect, it } from 'vitest';
import type { StitchPlan } from '../../model/plan';
import type { Project } from '../../model/project';
import { patchBlock, patchStops, percentScaleFactor, stitchBounds, targetPending, targetScaleFactor } from './design-facts';

const box = (minX: number, minY: number, maxX: number, maxY: number) => ({ minX, minY, maxX, maxY });

describe('scaling the whole design', () => {
  it.each([
    ['stitches overhanging the paths reach the target', 50, 100, 99.6, (50 - 0.4) / 99.6],
    ['stitches inside the paths scale with them alone', 50, 90, 100, 0.5],
    ['a target equal to the stitched size', 100, 100, 100, null],
    ['a path without width', 50, 0.4, 1e-10, null],
    ['no target', 0, 100, 100, null],
    ['a target swallowed by the overhang', 0.4, 100.4, 100, null],
  ])('%s', (_, target, stitch, path, factor) => {
    const got = targetScaleFactor(target, stitch, path);
    if (factor === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(factor, 12);
  });

  it('100 % and nothing typed scale nothing; other percentages are factors', () => {
    expect([percentScaleFactor(100), percentScaleFactor(0), percentScaleFactor(250)]).toEqual([null, null, 2.5]);
  });

  it('a typed target waits to be applied only when it differs from the shown size at one decimal', () => {
    expect([targetPending(50.04, 50.01), targetPending(50.2, 50.01), targetPending(null, 50), targetPending(50, null)]).toEqual([
      false,
      true,
      false,
      false,
    ]);
  });
});

describe('the stitch size of the design', () => {
  const project = { positionCompensation: undefined } as unknown as Project;
  const compensated = { positionCompensation: { enabled: true } } as unknown as Project;
  const plan = (stitchCount: number) => ({ stats: { stitchCount, ...box(-10, -5, 10, 5) } }) as unknown as StitchPlan;

  it.each([
    ['footprints not there yet', project, null, undefined, undefined],
    ['the union of the footprints', project, null, [box(0, 0, 1, 1), null, box(-2, 0, 0, 3)], box(-2, 0, 1, 3)],
    ['only empty footprints fall back to the paths', project, null, [null], box(-1, -1, 1, 1)],
    ['compensated without a plan', compensated, null, [box(0, 0, 1, 1)], undefined],
    ['compensated with an empty plan', compensated, plan(0), [box(0, 0, 1, 1)], undefined],
    ['compensated: the plan decides', compensated, plan(10), [box(0, 0, 1, 1)], box(-10, -5, 10, 5)],
  ])('%s', (_, p, pl, footprints, expected) => {
    expect(stitchBounds(p, pl, footprints, box(-1, -1, 1, 1))).toEqual(expected);
  });
});

describe('patch batches', () => {
  it('are refused for a single patch and while split over hoops', () => {
    expect([patchBlock(1, 0), patchBlock(3, 1), patchBlock(3, 2), patchBlock(1, 4)]).toEqual([
      'single',
      null,
      'rehooping',
      'rehooping',
    ]);
  });

  it('save stops: three patches with a stop after each tack-down make 4 instead of 6, with one stop 2', () => {
    expect(patchStops(3, 'each')).toEqual({ bundled: 4, plain: 6 });
    expect(patchStops(3, 'once')).toEqual({ bundled: 2, plain: 6 });
  });
});
