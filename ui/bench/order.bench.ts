// Ordering 2,000 items through the facade: the old road, where the page
// writes out the table of 2,001² [trims, distance] pairs and searchRunOrder
// reads it, against searchItemOrder, which takes the items' ends and prices
// the pairs in core. The points are core/bench/order_bench.cpp's.
// Run with: npx vitest bench --run bench/order.bench.ts
import { bench, describe } from 'vitest';
import { loadCoreFromModule } from '../engine/core';
import type { OrderItem, RoutingCost, RoutingPoint } from '../engine/operations/routing';
import { compileCoreWasm } from '../engine/testing';

const core = await loadCoreFromModule(await compileCoreWasm());

const scattered = (k: number): RoutingPoint => ({ x: (k * 37.1) % 300, y: (k * 61.7) % 300 });
const items: OrderItem[] = Array.from({ length: 2000 }, (_, k) => ({ start: scattered(k + 1), end: scattered(k) }));
const options = { startNear: { x: 0, y: 0 }, endNear: { x: 300, y: 300 } };
const TRIM_MM = 8;

function gap(a: RoutingPoint | undefined, b: RoutingPoint | undefined): RoutingCost {
  if (!a || !b) return [0, 0];
  const d = Math.hypot(a.x - b.x, a.y - b.y);
  return [d > TRIM_MM ? 1 : 0, d];
}

// Row and column 0 stand for the start and the end.
function pairTable(): RoutingCost[][] {
  const ends = [null, ...items];
  return ends.map((from) => ends.map((to) => gap(from ? from.end : options.startNear, to ? to.start : options.endNear)));
}

describe('ordering 2,000 items', () => {
  bench('the page builds the pair table, searchRunOrder reads it', () => {
    core.searchRunOrder(pairTable());
  });
  bench('searchItemOrder: the items cross, core prices the pairs', () => {
    core.searchItemOrder(items, options);
  });
});
