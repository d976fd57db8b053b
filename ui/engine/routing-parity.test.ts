import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import type { RoutingOperationName } from './operations/routing';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface RoutingCase extends CoreCase {
  readonly fn: RoutingOperationName;
}

// Core's native tests run the same table (core/wasm/routing_operations_test.cpp).
const cases = readCaseTable<RoutingCase>('routing_cases.json');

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
    expect(cases.length).toBeGreaterThan(20);
  });


  itAnswersCases(cases, run);
});
