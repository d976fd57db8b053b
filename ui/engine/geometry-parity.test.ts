import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import type { GeometryOperationName } from './operations/geometry';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface GeometryCase extends CoreCase {
  readonly fn: GeometryOperationName;
}

// Core's native tests run the same table (core/wasm/geometry_operations_test.cpp).
const cases = readCaseTable<GeometryCase>('geometry_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: GeometryCase): unknown {
  const operation = core[c.fn] as (...args: readonly unknown[]) => unknown;
  return operation(...c.args);
}

/** Where two answers first differ (numbers within tolerance × max(1, |expected|)), or undefined. */
function difference(actual: unknown, expected: unknown, tolerance: number, at: string): string | undefined {
  if (typeof actual === 'number' && typeof expected === 'number') {
    return Math.abs(actual - expected) <= tolerance * Math.max(1, Math.abs(expected))
      ? undefined
      : `${at}: ${actual} is not ${expected}`;
  }
  if (Array.isArray(expected)) {
    if (!Array.isArray(actual)) return `${at}: ${JSON.stringify(actual)} is not a list`;
    if (actual.length !== expected.length) return `${at}: ${actual.length} items, not ${expected.length}`;
    for (let i = 0; i < expected.length; i++) {
      const found = difference(actual[i], expected[i], tolerance, `${at}[${i}]`);
      if (found) return found;
    }
    return undefined;
  }
  if (expected !== null && typeof expected === 'object') {
    if (actual === null || typeof actual !== 'object' || Array.isArray(actual)) {
      return `${at}: ${JSON.stringify(actual)} is not a record`;
    }
    const keys = Object.keys(expected);
    if (Object.keys(actual).length !== keys.length) return `${at}: members differ`;
    for (const key of keys) {
      const found = difference(
        (actual as Record<string, unknown>)[key],
        (expected as Record<string, unknown>)[key],
        tolerance,
        `${at}.${key}`,
      );
      if (found) return found;
    }
    return undefined;
  }
  return actual === expected ? undefined : `${at}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected)}`;
}

describe('the WebAssembly core answers the geometry cases as the native build does', () => {
  it('covers the operations the interface calls', () => {
    const names = new Set(cases.map((c) => c.fn));
    for (const name of ['booleanPathOp', 'robustUnion', 'erodeRegion', 'miterOffsetRing', 'fitSmoothPath', 'coveredPart']) {
      expect(names).toContain(name);
    }
  });

  itAnswersCases(cases, run, (answer, c) =>
    expect(difference(answer, c.expect, c.tolerance ?? 0, 'answer')).toBeUndefined(),
  );

  it('checks regions that cross as typed arrays as the JSON operations do', () => {
    const square: [number, number][] = [[0, 0], [4, 0], [4, 4], [0, 4], [0, 0]];
    expect(core.robustUnion([[square]])).toEqual([[square]]);
    expect(core.batchedUnion([[square], [square]])).toHaveLength(1);
    expect(() => core.robustUnion([[[[0, 0], [Number.NaN, 0], [1, 1], [0, 0]]]])).toThrow('coordinates must be finite numbers');
    expect(() => core.erodeRegion([[[[0, 0], [1]]]] as never, 1)).toThrow('a region ring must be a list of [x, y] pairs');
    expect(() => core.erodeRegion([[square]], '1' as never)).toThrow('d must be a number');
    expect(core.closeRegion([], 1)).toEqual([]);
  });

  it('keeps the source cubics on the union of two Bézier circles', () => {
    const circle = (cx: number, r: number) => {
      const k = 0.5522847498307936 * r;
      const a = (x: number, y: number, hx: number, hy: number, ox: number, oy: number) => ({
        p: { x, y }, hIn: { x: hx, y: hy }, hOut: { x: ox, y: oy }, smooth: true,
      });
      return {
        subpaths: [{
          closed: true,
          anchors: [
            a(cx + r, 0, cx + r, -k, cx + r, k), a(cx, r, cx + k, r, cx - k, r),
            a(cx - r, 0, cx - r, k, cx - r, -k), a(cx, -r, cx - k, -r, cx + k, -r),
          ],
        }],
      };
    };
    const left = circle(0, 10);
    const union = core.booleanPathOp('union', [left, circle(12, 10)]);
    expect(union?.subpaths).toHaveLength(1);
    const leftmost = union!.subpaths[0]!.anchors.find((a) => a.p.x === -10 && a.p.y === 0);
    expect(leftmost).toEqual(left.subpaths[0]!.anchors[2]);
  });
});
