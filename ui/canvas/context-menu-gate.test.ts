import { describe, expect, it } from 'vitest';
import { contextMenuGate } from './context-menu-gate';

describe('the context-menu gate', () => {
  it.each([
    ['a right click', 'mouse', undefined, {}, true],
    ['a long touch', 'touch', undefined, {}, false],
    ['a pen hold', 'pen', undefined, {}, false],
    ['Shift+F10 after a touch', 'touch', 'F10', {}, true],
    ['the context-menu key after a pen press', 'pen', 'ContextMenu', {}, true],
    ['a menu event from a touch source', 'mouse', undefined, { sourceCapabilities: { firesTouchEvents: true } }, false],
  ] as const)('%s', (_name, press, key, event, allowed) => {
    const gate = contextMenuGate(() => true);
    gate.onPointerDownCapture({ pointerType: press });
    if (key) gate.onKeyDownCapture({ key, shiftKey: key === 'F10' });
    expect(gate.allows(event)).toBe(allowed);
  });

  it('allows a first menu event unless the device is touch-first', () => {
    expect(contextMenuGate(() => false).allows({})).toBe(true);
    expect(contextMenuGate(() => true).allows({})).toBe(false);
  });
});
