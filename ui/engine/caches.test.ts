import { beforeAll, describe, expect, it } from 'vitest';
import type { Anchor, Path } from '../model/path';
import { type Core, loadCoreFromModule } from './core';
import type { CacheCounters } from './operations/caches';
import { compileCoreWasm } from './testing';

const corner = (x: number, y: number): Anchor => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
const square: Path = {
  subpaths: [{ closed: true, anchors: [corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10)] }],
};
const DEFAULT_BUDGET = 128 * 1024 * 1024;

// Eroded outlines are kept by content, so the same square twice is one
// computation whichever record carries it.
function erosionCache(core: Core): CacheCounters | undefined {
  return core.cacheCounters().caches.find((cache) => cache.name === 'geometry.erosion');
}

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromModule(await compileCoreWasm());
});

describe("an engine copy's caches", () => {
  it('count the first erosion of a shape as a miss and the second as a hit', () => {
    core.resetCacheCounters();
    const first = core.erodePathCached(square, 1);
    expect(core.erodePathCached(square, 1)).toEqual(first);
    const erosion = erosionCache(core);
    expect(erosion).toMatchObject({ hits: 1, misses: 1, evictions: 0, entries: 1 });
    expect(erosion!.weight).toBeGreaterThan(0);
    expect(core.cacheCounters()).toMatchObject({ budget: DEFAULT_BUDGET });
  });

  it('drop their entries when cleared and keep counting', () => {
    core.erodePathCached(square, 2);
    core.clearCaches();
    expect(erosionCache(core)).toMatchObject({ entries: 0, weight: 0 });
    core.resetCacheCounters();
    core.erodePathCached(square, 2);
    expect(erosionCache(core)).toMatchObject({ hits: 0, misses: 1, entries: 1 });
  });

  it('trim to a lower budget at once, least recently used first', () => {
    core.erodePathCached(square, 3);
    const before = core.cacheCounters().weight;
    core.setCacheBudget(0);
    const snapshot = core.cacheCounters();
    expect(snapshot.budget).toBe(0);
    // Only an entry a caller was handed last may stay.
    expect(snapshot.weight).toBeLessThan(before);
    expect(erosionCache(core)).toMatchObject({ entries: 0 });
    expect(erosionCache(core)!.evictions).toBeGreaterThan(0);
    core.setCacheBudget(DEFAULT_BUDGET);
  });

  it.each([-1, 1.5, Number.NaN, 2 ** 53, '1024'])('refuse the budget %s', (bytes) => {
    expect(() => core.setCacheBudget(bytes as number)).toThrow(/whole number of bytes/);
    expect(core.cacheCounters().budget).toBe(DEFAULT_BUDGET);
  });

  it('belong to their own instance, as a worker has its own', async () => {
    const other = await loadCoreFromModule(await compileCoreWasm());
    core.erodePathCached(square, 4);
    expect(erosionCache(other)).toBeUndefined();
    other.setCacheBudget(1024);
    expect(core.cacheCounters().budget).toBe(DEFAULT_BUDGET);
  });
});
