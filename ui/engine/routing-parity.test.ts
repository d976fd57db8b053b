import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import type { OrderItem, RoutingCost, RoutingOperationName, RunOrderOptions } from './operations/routing';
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

type ItemOrderOptions = RunOrderOptions & { readonly lockFirst?: boolean };

/**
 * The table callers built before searchRunOrder: travelCost from each item's
 * end to each item's start, row and column 0 for the start and the end (free
 * where the options give no point).
 */
function travelCostTable(items: readonly OrderItem[], options: ItemOrderOptions): RoutingCost[][] {
  const ends = [null, ...items];
  return ends.map((from) =>
    ends.map((to): RoutingCost => {
      const a = from ? from.end : options.startNear;
      const b = to ? to.start : options.endNear;
      if (!a || !b) return [0, 0];
      const previous = from ?? { trimAfter: options.previousTrimAfter };
      return core.travelCost(a, b, options, previous, to);
    }),
  );
}

describe('searchItemOrder orders as searchRunOrder over the table of travelCost between the items', () => {
  const itemCases = cases.filter((c) => c.fn === 'searchItemOrder' && c.error === undefined);

  it('has item cases', () => {
    expect(itemCases.length).toBeGreaterThanOrEqual(4);
  });

  it.each(itemCases)('$name', (c) => {
    const [items, options] = c.args as [readonly OrderItem[], ItemOrderOptions];
    const fromTable = core.searchRunOrder(travelCostTable(items, options), options.lockFirst);
    expect(core.searchItemOrder(items, options)).toEqual(fromTable);
    expect(fromTable).toEqual(c.expect);
  });
});
