import { describe, expect, it } from 'vitest';
import { createTouchModifiers } from './touch-modifiers';

const plain = { shiftKey: false, altKey: false };

describe('the touch modifier buttons', () => {
  it.each([
    ['one tap arms', [0], 'once'],
    ['two taps within 400 ms lock', [0, 300], 'locked'],
    ['two taps 400 ms apart arm and turn off', [0, 400], 'off'],
    ['a third tap turns a locked one off', [0, 300, 500], 'off'],
  ] as const)('%s', (_name, taps, mode) => {
    const store = createTouchModifiers();
    for (const t of taps) store.getState().tap('shift', t);
    expect(store.getState().mods.shift).toBe(mode);
  });

  it('spends an armed modifier on the gesture that read it, and keeps a locked one', () => {
    const store = createTouchModifiers();
    store.getState().tap('shift', 0);
    store.getState().tap('alt', 1000);
    store.getState().tap('alt', 1100);
    expect(store.getState().shiftOn(plain)).toBe(true);
    expect(store.getState().altOn(plain)).toBe(true);
    store.getState().releaseUsed();
    expect(store.getState().mods).toEqual({ shift: 'off', alt: 'locked' });
  });

  it('leaves an armed modifier armed after a cancelled gesture, and unread ones alone', () => {
    const store = createTouchModifiers();
    store.getState().tap('shift', 0);
    store.getState().shiftOn(plain);
    store.getState().discardUsed();
    store.getState().releaseUsed();
    expect(store.getState().mods.shift).toBe('once');
  });

  it('answers the key itself when the button is off', () => {
    const store = createTouchModifiers();
    expect(store.getState().shiftOn({ shiftKey: true })).toBe(true);
    expect(store.getState().altOn(plain)).toBe(false);
  });
});
