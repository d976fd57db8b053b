import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface FillCase extends CoreCase {
  readonly fn: 'fillPath' | 'fillObjectStitches';
  readonly expect?: Record<string, readonly (readonly number[])[]>;
}

// Core's native tests run the same table (core/fill/fill_cases_test.cpp).
const cases = readCaseTable<FillCase>('fill_cases.json');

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

// Numbers compare exactly unless a case gives a tolerance.
function expectRunsNear(got: Float64Array[], want: readonly (readonly number[])[], tolerance: number) {
  expect(got.length).toBe(want.length);
  got.forEach((run, i) => {
    expect(run.length).toBe(want[i]!.length);
    run.forEach((value, k) => expect(Math.abs(value - want[i]![k]!)).toBeLessThanOrEqual(tolerance));
  });
}

describe('the WebAssembly core answers the fill cases as the native build does', () => {
  itAnswersCases(cases, run, (answer, c) => {
    const got = answer as Record<string, Float64Array[]>;
    expect(Object.keys(got)).toEqual(Object.keys(c.expect!));
    for (const key of Object.keys(c.expect!)) expectRunsNear(got[key]!, c.expect![key]!, c.tolerance ?? 0);
  });
});

// Core's native tests pin the same list (core/wasm/fill_operations_test.cpp).
describe('the WebAssembly core lists the fill patterns as the native build does', () => {
  it('answers every pattern in its listed order with its gradient rule', () => {
    const noGradient = new Set(['crosshatch', 'contour', 'satin', 'chevron']);
    const names = ['standard', 'brick', 'diagonal', 'random', 'lanes', 'wave', 'tile', 'crosshatch', 'contour', 'satin', 'meander', 'chevron'];
    expect(core.fillPatterns()).toEqual(names.map((name) => ({ name, takesGradient: !noGradient.has(name) })));
  });
});
