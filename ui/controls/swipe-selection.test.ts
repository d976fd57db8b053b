import { describe, expect, it } from 'vitest';
import { type SwipeDecision, swipeDecision } from './swipe-selection';

describe('a swipe over list rows', () => {
  const cases: [number, number, SwipeDecision][] = [
    [5, 5, 'wait'],
    [7.9, 0, 'wait'],
    [8, 0, 'add'],
    [-8, 3, 'remove'],
    [3, 9, 'scroll'],
    [-6, -6, 'scroll'],
    [20, -19, 'add'],
  ];
  it.each(cases)('moved by %d, %d px: %s', (dx, dy, decision) => {
    expect(swipeDecision(dx, dy)).toBe(decision);
  });
});
