import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, CoreError, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

interface FillCase {
  readonly name: string;
  readonly fn: 'fillPath' | 'fillObjectStitches';
  readonly args: readonly unknown[];
  readonly expect?: Record<string, readonly (readonly number[])[]>;
  readonly error?: string;
  readonly tolerance?: number;
}

// Core's native tests run the same table (core/fill/fill_cases_test.cpp).
const table = JSON.parse(
  readFileSync(new URL('../../core/tests/data/fill_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly FillCase[] };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: FillCase): Record<string, Float64Array[]> {
  if (c.fn === 'fillPath') {
    const [path, params, options] = c.args as Parameters<Core['fillPath']>;
    return { ...core.fillPath(path, params, options ?? undefined) };
  }
  const [object, options] = c.args as Parameters<Core['fillObjectStitches']>;
  return { runs: core.fillObjectStitches(object, options ?? undefined) };
}

// Coordinates pass through sine and cosine, whose last bit may differ
// between the native and the WebAssembly C library.
function expectRunsNear(got: Float64Array[], want: readonly (readonly number[])[], tolerance: number) {
  expect(got.length).toBe(want.length);
  got.forEach((run, i) => {
    expect(run.length).toBe(want[i]!.length);
    run.forEach((value, k) => expect(Math.abs(value - want[i]![k]!)).toBeLessThanOrEqual(tolerance));
  });
}

describe('the WebAssembly core answers the fill cases as the native build does', () => {
  it.each(table.cases.filter((c) => c.error === undefined))('$fn: $name', (c) => {
    const got = run(c);
    expect(Object.keys(got)).toEqual(Object.keys(c.expect!));
    for (const key of Object.keys(c.expect!)) expectRunsNear(got[key]!, c.expect![key]!, c.tolerance ?? 1e-9);
  });

  it.each(table.cases.filter((c) => c.error !== undefined))('$fn fails: $name', (c) => {
    let caught: unknown;
    try {
      run(c);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(Error);
    expect(caught).not.toBeInstanceOf(CoreError);
    expect((caught as Error).message).toBe(c.error);
  });
});
