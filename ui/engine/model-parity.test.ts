import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, CoreError, type ModelOperationName, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

interface ModelCase {
  readonly name: string;
  readonly fn: ModelOperationName;
  readonly args: readonly unknown[];
  readonly expect?: unknown;
  readonly error?: string;
}

// Core's native tests run the same table (core/model/model_cases_test.cpp).
const table = JSON.parse(
  readFileSync(new URL('../../core/tests/data/model_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly ModelCase[] };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: ModelCase): unknown {
  // Each case starts the id counter afresh, as the native run does.
  core.useUuidSource('sequence');
  const operation = core[c.fn] as (...args: readonly unknown[]) => unknown;
  return operation(...c.args);
}

describe('the WebAssembly core answers the model cases as the native build does', () => {
  it('has cases to compare', () => {
    expect(table.cases.length).toBeGreaterThan(100);
  });

  it.each(table.cases.filter((c) => c.error === undefined))('$fn: $name', (c) => {
    // Byte-equal JSON: key order, number texts and absent fields all count.
    expect(JSON.stringify(run(c))).toBe(JSON.stringify(c.expect));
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
