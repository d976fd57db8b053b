import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { coverGapAt, offersStartAt } from './node-offers';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const sub = (closed: boolean, n: number) => ({
  closed,
  anchors: Array.from({ length: n }, (_, i) => ({ p: { x: i, y: (i * i) % 7 }, hIn: null, hOut: null, smooth: false })),
});

function object(params: StitchParams, ...subpaths: ReturnType<typeof sub>[]): DesignObject {
  const path: Path = { subpaths };
  return { id: 'o', name: 'o', path, colorId: 'red', params, visible: true, locked: false };
}

describe('the start point is offered', () => {
  it.each([
    // what, route, subpaths (closed, anchors), anchor, offered
    ['redwork: any anchor but the very first', 'redwork', [[false, 4], [true, 5]], [0, 2], true],
    ['redwork: the first anchor of a later subpath', 'redwork', [[false, 4], [true, 5]], [1, 0], true],
    ['redwork: not the first anchor of the first subpath', 'redwork', [[false, 4], [true, 5]], [0, 0], false],
    ['closed: an anchor other than the first', undefined, [[true, 4]], [0, 3], true],
    ['closed: not the first anchor', undefined, [[true, 4]], [0, 0], false],
    ['open: the last anchor', undefined, [[false, 4]], [0, 3], true],
    ['open: not an inner anchor', undefined, [[false, 4]], [0, 1], false],
    ['open: not the first anchor', undefined, [[false, 4]], [0, 0], false],
    ['an anchor that is not there', undefined, [[true, 4]], [0, 4], false],
  ] as const)('%s', (_what, route, subs, [s, idx], offered) => {
    const params = { ...core.defaultStitchParams('running'), ...(route ? { route } : {}) } as StitchParams;
    const o = object(params, ...subs.map(([closed, n]) => sub(closed, n)));
    expect(offersStartAt(o, { sub: s, idx })).toBe(offered);
  });
});

describe('the cover gap a node selection marks', () => {
  const ring = (params = core.defaultStitchParams('applique')) => object(params, sub(true, 10), sub(false, 10));
  const refs = (...idx: number[]) => idx.map((i) => ({ sub: 0, idx: i }));

  it.each([
    ['a run of neighbours', refs(3, 4, 5), { sub: 0, from: 3, to: 5 }],
    ['a run in any order', refs(5, 3, 4), { sub: 0, from: 3, to: 5 }],
    ['a run across the ring’s start', refs(9, 0, 1), { sub: 0, from: 9, to: 1 }],
    ['two neighbours', refs(0, 9), { sub: 0, from: 9, to: 0 }],
    ['all anchors but one', refs(0, 1, 2, 3, 4, 6, 7, 8, 9), { sub: 0, from: 6, to: 4 }],
    ['two runs', refs(2, 5), null],
    ['one anchor', refs(4), null],
    ['every anchor', refs(0, 1, 2, 3, 4, 5, 6, 7, 8, 9), null],
    ['two subpaths', [{ sub: 0, idx: 1 }, { sub: 1, idx: 2 }], null],
    ['an open subpath', [{ sub: 1, idx: 1 }, { sub: 1, idx: 2 }], null],
  ])('%s', (_what, selected, gap) => {
    expect(coverGapAt(ring(), selected)).toEqual(gap);
  });

  it('only on an unlocked appliqué', () => {
    expect(coverGapAt({ ...ring(), locked: true }, refs(3, 4))).toBeNull();
    expect(coverGapAt(ring(core.defaultStitchParams('fill')), refs(3, 4))).toBeNull();
  });
});
