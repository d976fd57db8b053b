import { afterEach, describe, expect, it, vi } from 'vitest';
import { installLeaveGuard, installShortcuts, setUnsavedChangesSource, shortcutsBlocked } from './editor-guards';

// A window whose document holds elements of the given classes.
class FakeWindow extends EventTarget {
  readonly classes = new Set<string>();
  readonly document = {
    getElementsByClassName: (name: string) => (this.classes.has(name) ? [{}] : []),
  } as unknown as Document;
}

function key(name: string): KeyboardEvent {
  return Object.assign(new Event('keydown', { cancelable: true }), { key: name }) as KeyboardEvent;
}

// Browsers let a page write returnValue on this event; Node's Event has only a getter.
function leaving(): Event {
  const event = new Event('beforeunload', { cancelable: true });
  Object.defineProperty(event, 'returnValue', { value: true, writable: true });
  return event;
}

afterEach(() => setUnsavedChangesSource(() => false));

describe('shortcut guard', () => {
  it.each(['startup-screen', 'modal-backdrop', 'colorpick'])('rests while a .%s is in the document', (name) => {
    const page = new FakeWindow();
    const shortcut = vi.fn(() => true);
    const stop = installShortcuts([shortcut], page as unknown as Window);
    page.classes.add(name);
    expect(shortcutsBlocked(page.document)).toBe(true);
    const blocked = key('z');
    page.dispatchEvent(blocked);
    expect(shortcut).not.toHaveBeenCalled();
    expect(blocked.defaultPrevented).toBe(false);

    page.classes.clear();
    const free = key('z');
    page.dispatchEvent(free);
    expect(shortcut).toHaveBeenCalledTimes(1);
    expect(free.defaultPrevented).toBe(true);
    stop();
  });

  it('gives each key to the first shortcut that takes it', () => {
    const page = new FakeWindow();
    const calls: string[] = [];
    const stop = installShortcuts(
      [(e) => (calls.push(`a:${e.key}`), e.key === 'a'), (e) => (calls.push(`b:${e.key}`), e.key === 'b')],
      page as unknown as Window,
    );
    page.dispatchEvent(key('a'));
    page.dispatchEvent(key('b'));
    stop();
    page.dispatchEvent(key('a'));
    expect(calls).toEqual(['a:a', 'a:b', 'b:b']);
  });
});

describe('leave guard', () => {
  it('asks before leaving only while changes are unsaved', () => {
    const page = new FakeWindow();
    const stop = installLeaveGuard(page as unknown as Window);
    const calm = leaving();
    page.dispatchEvent(calm);
    expect(calm.defaultPrevented).toBe(false);

    setUnsavedChangesSource(() => true);
    const risky = leaving();
    page.dispatchEvent(risky);
    expect(risky.defaultPrevented).toBe(true);
    stop();
  });
});
