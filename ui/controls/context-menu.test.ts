import { describe, expect, it } from 'vitest';
import { menuFocusStep } from './ContextMenuPopup';

describe('moving through a menu with the keys', () => {
  it.each([
    ['ArrowDown', -1, 3, 0],
    ['ArrowDown', 2, 3, 0],
    ['ArrowUp', -1, 3, 2],
    ['ArrowUp', 0, 3, 2],
    ['Home', 2, 3, 0],
    ['End', 0, 3, 2],
    ['ArrowDown', -1, 0, null],
    ['Enter', 1, 3, null],
  ] as const)('%s from entry %i of %i goes to %s', (key, current, count, expected) => {
    expect(menuFocusStep(key, current, count)).toBe(expected);
  });
});
