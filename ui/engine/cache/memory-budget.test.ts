import { describe, expect, it } from 'vitest';
import {
  DESKTOP_LIMIT_BYTES,
  MemoryBudget,
  SHARED_TAB,
  TOUCH_LIMIT_BYTES,
  accountCoreCaches,
  budgetLimitFor,
  estimateBytes,
} from './memory-budget';

const MIB = 1024 * 1024;

type Step =
  | { readonly activate: string }
  | { readonly remember: string; readonly tab: string; readonly mib: number; readonly pin?: false }
  | { readonly touch: string }
  | { readonly retain: readonly string[] };

interface FillCase {
  readonly name: string;
  readonly steps: readonly Step[];
  /** Entries released, in the order they were released. */
  readonly dropped: readonly string[];
  /** Entries left, oldest first. */
  readonly left: readonly string[];
}

// Tabs A, B and C under the desktop limit of 128 MiB.
const cases: readonly FillCase[] = [
  {
    name: 'inactive bytes within the limit trim nothing, however much the active tab holds',
    steps: [{ activate: 'A' }, { remember: 'a1', tab: 'A', mib: 100 }, { remember: 'b1', tab: 'B', mib: 100 }],
    dropped: [],
    left: ['a1', 'b1'],
  },
  {
    name: 'past the limit the oldest inactive entries go until at most the limit remains',
    steps: [
      { activate: 'A' },
      { remember: 'a1', tab: 'A', mib: 100 },
      { remember: 'b1', tab: 'B', mib: 60 },
      { remember: 'c1', tab: 'C', mib: 40 },
      { remember: 'b2', tab: 'B', mib: 40 },
    ],
    dropped: ['b1'],
    left: ['a1', 'c1', 'b2'],
  },
  {
    name: 'a touch makes an entry recent, so an older one goes in its place',
    steps: [
      { activate: 'A' },
      { remember: 'b1', tab: 'B', mib: 60 },
      { remember: 'c1', tab: 'C', mib: 40 },
      { touch: 'b1' },
      { remember: 'c2', tab: 'C', mib: 40 },
    ],
    dropped: ['c1'],
    left: ['b1', 'c2'],
  },
  {
    name: 'switching tabs makes the former active tab trimmable, its oldest first',
    steps: [
      { activate: 'A' },
      { remember: 'a1', tab: 'A', mib: 70 },
      { remember: 'a2', tab: 'A', mib: 70 },
      { remember: 'b1', tab: 'B', mib: 50 },
      { activate: 'B' },
    ],
    dropped: ['a1'],
    left: ['a2', 'b1'],
  },
  {
    name: 'unpinned entries of the active tab and "@shared" entries count and go like inactive ones',
    steps: [
      { activate: 'A' },
      { remember: 'shared', tab: SHARED_TAB, mib: 50 },
      { remember: 'a-loose', tab: 'A', mib: 50, pin: false },
      { remember: 'a1', tab: 'A', mib: 100 },
      { remember: 'c1', tab: 'C', mib: 50 },
    ],
    dropped: ['shared'],
    left: ['a-loose', 'a1', 'c1'],
  },
  {
    name: 'retain drops closed tabs but keeps "@shared"',
    steps: [
      { activate: 'A' },
      { remember: 'shared', tab: SHARED_TAB, mib: 1 },
      { remember: 'b1', tab: 'B', mib: 1 },
      { remember: 'c1', tab: 'C', mib: 1 },
      { retain: ['A', 'C'] },
    ],
    dropped: ['b1'],
    left: ['shared', 'c1'],
  },
];

describe('MemoryBudget', () => {
  it.each(cases)('$name', ({ steps, dropped, left }) => {
    const budget = new MemoryBudget(DESKTOP_LIMIT_BYTES);
    const released: string[] = [];
    for (const step of steps) {
      if ('activate' in step) budget.activate(step.activate);
      else if ('touch' in step) budget.touch(step.touch);
      else if ('retain' in step) budget.retain(step.retain);
      else {
        const id = step.remember;
        budget.remember(id, step.tab, step.mib * MIB, () => released.push(id), step.pin ?? true);
      }
    }
    expect(released).toEqual(dropped);
    expect(budget.ids()).toEqual(left);
    expect(budget.stats().inactiveBytes).toBeLessThanOrEqual(DESKTOP_LIMIT_BYTES);
  });

  it('forget removes without releasing; a replaced entry counts once', () => {
    const budget = new MemoryBudget(DESKTOP_LIMIT_BYTES);
    let released = 0;
    budget.remember('x', 'B', 10, () => released++);
    budget.remember('x', 'B', 20, () => released++);
    expect(budget.stats()).toEqual({ activeBytes: 0, inactiveBytes: 20, entries: 1, limit: DESKTOP_LIMIT_BYTES });
    budget.forget('x');
    expect(released).toBe(0);
    expect(budget.stats().entries).toBe(0);
  });

  it('chooses the limit by device', () => {
    const cases = [
      { userAgent: 'Mozilla/5.0 (X11; Linux x86_64)', maxTouchPoints: 0, limit: DESKTOP_LIMIT_BYTES },
      { userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0)', maxTouchPoints: 5, limit: TOUCH_LIMIT_BYTES },
      { userAgent: 'Mozilla/5.0 (Linux; Android 14)', maxTouchPoints: 5, limit: TOUCH_LIMIT_BYTES },
      { userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X)', maxTouchPoints: 5, limit: TOUCH_LIMIT_BYTES },
      { userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X)', maxTouchPoints: 0, limit: DESKTOP_LIMIT_BYTES },
    ];
    for (const { limit, ...device } of cases) expect(budgetLimitFor(device), device.userAgent).toBe(limit);
  });

  it('counts what core holds as one "@shared" entry that core gives up when trimmed', () => {
    const budget = new MemoryBudget(100);
    let cleared = 0;
    accountCoreCaches(budget, { cacheCounters: () => ({ weight: 80 }), clearCaches: () => cleared++ });
    expect(budget.stats().inactiveBytes).toBe(80);
    budget.remember('b1', 'B', 30, () => {});
    expect(cleared).toBe(1);
    expect(budget.ids()).toEqual(['b1']);
  });
});

describe('estimateBytes', () => {
  it.each([
    ['text', 'abcd', 8],
    ['number', 3.5, 8],
    ['typed array', new Float64Array(10), 80],
    ['point', { x: 1, y: 2 }, 96],
    ['list of points', [{ x: 1, y: 2 }, { x: 3, y: 4 }], 24 + 16 + 192],
    ['record', { name: 'ab', n: 1 }, 64 + 4 + 8],
    ['canvas', { width: 10, height: 5, getContext: () => null }, 200],
    ['map', new Map([['a', 1], ['b', 2]]), 160],
  ])('%s', (_, value, bytes) => {
    expect(estimateBytes(value)).toBe(bytes);
  });

  it('counts a shared part once', () => {
    const part = new Uint8Array(100);
    expect(estimateBytes({ a: part, b: part })).toBe(64 + 100);
  });
});
