import { afterEach, describe, expect, it } from 'vitest';
import { installLeaveGuard, setUnsavedChangesSource } from './editor-guards';

// Browsers let a page write returnValue on this event; Node's Event has only a getter.
function leaving(): Event {
  const event = new Event('beforeunload', { cancelable: true });
  Object.defineProperty(event, 'returnValue', { value: true, writable: true });
  return event;
}

afterEach(() => setUnsavedChangesSource(() => false));

describe('leave guard', () => {
  it('asks before leaving only while changes are unsaved', () => {
    const page = new EventTarget();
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
