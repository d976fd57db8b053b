import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ARM_DELAY_MS, type ScrubHost, ScrubGesture, type ScrubPhase } from './scrub-gesture';

// The gesture listens on the window and the document; an event target stands in for each.
class FakeBox extends EventTarget {
  captured = new Set<number>();
  setPointerCapture(id: number) {
    this.captured.add(id);
  }
  hasPointerCapture(id: number) {
    return this.captured.has(id);
  }
  releasePointerCapture(id: number) {
    this.captured.delete(id);
  }
}

function pointer(type: string, x: number, y = 0, extra: Partial<PointerEvent> = {}): PointerEvent {
  const event = new Event(type, { cancelable: true }) as PointerEvent;
  Object.assign(event, { clientX: x, clientY: y, pointerId: 1, isPrimary: true, button: 0, buttons: 1, ...extra });
  return event;
}

function key(name: string, ctrlKey = false): Event {
  return Object.assign(new Event('keydown', { cancelable: true }), { key: name, ctrlKey, metaKey: false });
}

interface Seen {
  phases: ScrubPhase[];
  shown: (number | null)[];
  commits: number[];
  taps: number;
  dragStarts: number;
}

function setup(owner = { identity: 'tab1|obj', value: 1 }) {
  const seen: Seen = { phases: [], shown: [], commits: [], taps: 0, dragStarts: 0 };
  const current = { ...owner };
  const host: ScrubHost = {
    owner: () => ({ ...current }),
    bounds: () => ({ min: 0, max: 10, step: 0.05, digits: 2 }),
    show: (phase, value) => {
      seen.phases.push(phase);
      seen.shown.push(value);
    },
    dragStarted: () => seen.dragStarts++,
    commit: (value) => seen.commits.push(value),
    tap: () => seen.taps++,
  };
  const box = new FakeBox();
  const gesture = new ScrubGesture(host);
  const press = () => gesture.pointerDown(pointer('pointerdown', 100), box as unknown as HTMLElement);
  const frame = () => vi.advanceTimersByTime(16);
  return { gesture, box, seen, current, press, frame };
}

beforeEach(() => {
  vi.useFakeTimers();
  const page = new EventTarget();
  vi.stubGlobal('window', page);
  vi.stubGlobal('document', Object.assign(new EventTarget(), { visibilityState: 'visible' }));
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => setTimeout(() => callback(0), 16));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => clearTimeout(id));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('scrubbing a number field', () => {
  it('arms after the hold, drags in steps of 6 px and commits the last value on release', () => {
    const { gesture, box, seen, press, frame } = setup();
    press();
    expect(box.captured.has(1)).toBe(true);
    gesture.pointerMove(pointer('pointermove', 103));
    vi.advanceTimersByTime(ARM_DELAY_MS);
    frame();
    expect(seen.phases.at(-1)).toBe('ready');
    gesture.pointerMove(pointer('pointermove', 130));
    frame();
    expect(seen.phases.at(-1)).toBe('dragging');
    expect(seen.shown.at(-1)).toBe(1.25);
    expect(seen.dragStarts).toBe(1);
    gesture.pointerUp(pointer('pointerup', 130));
    expect(seen.commits).toEqual([1.25]);
    expect(seen.phases.at(-1)).toBe('idle');
    expect(box.captured.size).toBe(0);
  });

  it('leaves the value alone when the press turns into a vertical swipe before arming', () => {
    const { gesture, seen, press } = setup();
    press();
    gesture.pointerMove(pointer('pointermove', 102, 20));
    vi.advanceTimersByTime(ARM_DELAY_MS);
    gesture.pointerMove(pointer('pointermove', 160, 20));
    gesture.pointerUp(pointer('pointerup', 160, 20));
    expect(seen.commits).toEqual([]);
    expect(seen.taps).toBe(0);
    expect(seen.dragStarts).toBe(0);
  });

  it('counts a short still press as a tap, and a click after a drag as part of the drag', () => {
    const { gesture, seen, press } = setup();
    press();
    gesture.pointerUp(pointer('pointerup', 102));
    expect(seen.taps).toBe(1);
    expect(gesture.takeSwallowedClick()).toBe(false);

    press();
    vi.advanceTimersByTime(ARM_DELAY_MS);
    gesture.pointerMove(pointer('pointermove', 112));
    gesture.pointerUp(pointer('pointerup', 112));
    expect(seen.taps).toBe(1);
    expect(gesture.takeSwallowedClick()).toBe(true);
    expect(gesture.takeSwallowedClick()).toBe(false);
  });

  // Each way out of a running drag that must not commit.
  const endings: [string, () => Event][] = [
    ['Escape', () => key('Escape')],
    ['Ctrl+Z', () => key('z', true)],
    ['Tab', () => key('Tab')],
    ['a window blur', () => new Event('blur')],
    ['a window resize', () => new Event('resize')],
    ['another pointer', () => pointer('pointerdown', 10, 10, { pointerId: 2, isPrimary: false })],
  ];
  it.each(endings)('ends without commit on %s', (_, make) => {
    const { gesture, seen, press } = setup();
    press();
    vi.advanceTimersByTime(ARM_DELAY_MS);
    gesture.pointerMove(pointer('pointermove', 160));
    window.dispatchEvent(make());
    expect(gesture.active).toBe(false);
    gesture.pointerUp(pointer('pointerup', 160));
    expect(seen.commits).toEqual([]);
    expect(seen.phases.at(-1)).toBe('idle');
  });

  it('does not commit when the field changed what it edits during the drag', () => {
    const { gesture, seen, current, press } = setup();
    press();
    vi.advanceTimersByTime(ARM_DELAY_MS);
    gesture.pointerMove(pointer('pointermove', 160));
    current.identity = 'tab1|other';
    gesture.pointerUp(pointer('pointerup', 160));
    expect(seen.commits).toEqual([]);
  });

  it('blocks the mouse events a touch browser sends after the gesture, for a short while only', () => {
    const { gesture, press } = setup();
    press();
    vi.advanceTimersByTime(ARM_DELAY_MS);
    gesture.pointerMove(pointer('pointermove', 140));
    gesture.pointerUp(pointer('pointerup', 140));
    const click = () => {
      const event = new Event('click', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(click()).toBe(true);
    vi.advanceTimersByTime(450);
    expect(click()).toBe(false);
  });
});
