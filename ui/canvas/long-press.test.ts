import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HOLD_MS, longPress } from './long-press';

// An element of the page as far as the long press looks at it.
let target: { isConnected: boolean };
beforeEach(() => {
  vi.useFakeTimers();
  target = { isConnected: true };
});
afterEach(() => vi.useRealTimers());

const press = (pointerType = 'touch') => ({ pointerId: 1, pointerType, isPrimary: true, button: 0, clientX: 10, clientY: 10, target: target as unknown as EventTarget });

describe('the long press', () => {
  it.each([
    ['a finger held still opens', true, 'touch', 0, 1],
    ['a pen held still opens', true, 'pen', 0, 1],
    ['a mouse never does', true, 'mouse', 0, 0],
    ['nothing happens with the setting off', false, 'touch', 0, 0],
    ['a finger that moved 6 px does not open', true, 'touch', 6, 0],
    ['a finger that moved 4 px still opens', true, 'touch', 4, 1],
  ] as const)('%s', (_name, enabled, type, travel, holds) => {
    const onHold = vi.fn();
    const hold = longPress(enabled, 'tab', onHold);
    hold.start(press(type));
    hold.move({ pointerId: 1, clientX: 10 + travel, clientY: 10 });
    vi.advanceTimersByTime(HOLD_MS);
    expect(onHold).toHaveBeenCalledTimes(holds);
  });

  it('is called off by a lift, a change of scope, or its element leaving the page', () => {
    const onHold = vi.fn();
    const hold = longPress(true, 'tab', onHold);
    hold.start(press());
    hold.end({ pointerId: 1 });
    hold.start(press());
    hold.update(true, 'other tab');
    hold.start(press());
    target.isConnected = false;
    vi.advanceTimersByTime(HOLD_MS);
    expect(onHold).not.toHaveBeenCalled();
  });
});
