import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { offersStartAt } from './node-offers';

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

