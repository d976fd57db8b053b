import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Anchor, Path, Point } from '../model/path';
import { type Core, CoreError, loadCoreFromBytes, loadCoreFromModule } from './core';
import { compileCoreWasm, readCoreWasm } from './testing';

interface GoldenCase {
  readonly name: string;
  readonly path: Path;
  readonly tolerance: number;
  readonly flatten: readonly { readonly closed: boolean; readonly points: readonly [number, number][] }[];
  readonly pathKey: string;
}

// Written by core's native tests; the WebAssembly build must give the same doubles.
const golden = JSON.parse(
  readFileSync(new URL('../../core/tests/data/flatten_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly GoldenCase[] };

const anchor = (p: Point, hOut: Point | null = null): Anchor => ({ p, hIn: null, hOut, smooth: false });
const openPath = (...anchors: Anchor[]): Path => ({ subpaths: [{ closed: false, anchors }] });
const validPath = openPath(anchor({ x: 0, y: 0 }), anchor({ x: 4, y: 3 }));

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('core agrees with the native golden cases', () => {
  it('has cases to compare', () => {
    expect(golden.cases.length).toBeGreaterThan(0);
  });

  // toEqual compares numbers with Object.is, so even -0 against 0 fails.
  it.each(golden.cases)('$name', (c) => {
    const expected = c.flatten.map((line) => ({
      closed: line.closed,
      points: line.points.map(([x, y]) => ({ x, y })),
    }));
    expect(core.flattenPath(c.path, c.tolerance)).toEqual(expected);
    expect(core.pathKey(c.path)).toBe(c.pathKey);
  });
});

describe('invalid paths come back as CoreError', () => {
  const invalid: [string, Path][] = [
    ['a NaN coordinate', openPath(anchor({ x: 0, y: 0 }), anchor({ x: Number.NaN, y: 1 }))],
    ['an infinite handle', openPath(anchor({ x: 0, y: 0 }, { x: Number.POSITIVE_INFINITY, y: 0 }), anchor({ x: 1, y: 1 }))],
    ['subpaths that are not a list', { subpaths: 'none' } as unknown as Path],
    ['an anchor without a point', { subpaths: [{ closed: false, anchors: [{}] }] } as unknown as Path],
  ];

  it.each(invalid)('%s, and the core carries on', (_, path) => {
    for (const call of [() => core.flattenPath(path, 0.1), () => core.pathKey(path)]) {
      let caught: unknown;
      try {
        call();
      } catch (error) {
        caught = error;
      }
      expect(caught).toBeInstanceOf(CoreError);
      expect((caught as CoreError).message).not.toBe('');
      expect((caught as CoreError).stage).not.toBe('');
    }
    expect(core.flattenPath(validPath, 0.1)).toEqual([
      { closed: false, points: [{ x: 0, y: 0 }, { x: 4, y: 3 }] },
    ]);
  });
});

describe('loading', () => {
  it('gives every instance its own memory', async () => {
    const other = await loadCoreFromModule(await compileCoreWasm());
    expect(other).not.toBe(core);
    expect(other.flattenPath(validPath, 0.1)).toEqual(core.flattenPath(validPath, 0.1));
  });

  it.each([
    ['bytes that are not WebAssembly', new Uint8Array([1, 2, 3, 4])],
    // Compiles, but exports nothing the loader expects: start-up must fail, not hang.
    ['an empty module', new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00])],
  ])('rejects %s with a load error', async (_, bytes) => {
    const failure = loadCoreFromBytes(bytes);
    await expect(failure).rejects.toBeInstanceOf(CoreError);
    await expect(failure).rejects.toMatchObject({ stage: 'load' });
  });
});
