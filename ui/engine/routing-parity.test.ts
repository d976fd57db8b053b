import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, CoreError, loadCoreFromBytes } from './core';
import type { RoutingOperationName } from './operations/routing';
import { readCoreWasm } from './testing';

interface RoutingCase {
  readonly name: string;
  readonly fn: RoutingOperationName;
  readonly args: readonly unknown[];
  readonly expect?: unknown;
  readonly error?: string;
}

// Core's native tests run the same table (core/wasm/routing_operations_test.cpp).
const table = JSON.parse(
  readFileSync(new URL('../../core/tests/data/routing_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly RoutingCase[] };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: RoutingCase): unknown {
  const operation = core[c.fn] as (...args: readonly unknown[]) => unknown;
  return operation(...c.args);
}

describe('the WebAssembly core answers the routing cases as the native build does', () => {
  it('has cases to compare', () => {
    expect(table.cases.length).toBeGreaterThan(20);
  });

  it.each(table.cases.filter((c) => c.error === undefined))('$fn: $name', (c) => {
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
