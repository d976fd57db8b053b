import { describe, expect, it } from 'vitest';
import { type FingerContext, type FingerRole, TouchFingers, classifyFinger } from './touch-gestures';

describe('what a new finger is for', () => {
  it.each<[string, FingerContext, FingerRole]>([
    ['one finger draws when fingers draw', { otherInput: false, fingers: 1, mode: 'draws' }, 'tool'],
    ['one finger pans when fingers pan', { otherInput: false, fingers: 1, mode: 'pans' }, 'navigate'],
    ['a second finger navigates even when fingers draw', { otherInput: false, fingers: 2, mode: 'draws' }, 'navigate'],
    ['a third finger navigates', { otherInput: false, fingers: 3, mode: 'pans' }, 'navigate'],
    ['a finger during a mouse or pen gesture only rests there', { otherInput: true, fingers: 1, mode: 'draws' }, 'modifier'],
    ['so do two', { otherInput: true, fingers: 2, mode: 'pans' }, 'modifier'],
  ])('%s', (_name, context, role) => {
    expect(classifyFinger(context)).toBe(role);
  });
});

/** Fingers put down at time 0 at the given places, each navigating. */
function session(...places: [number, number][]): TouchFingers {
  const fingers = new TouchFingers();
  places.forEach(([x, y], id) => {
    fingers.down(id, { x, y }, 0);
    fingers.navigate(id);
  });
  return fingers;
}

describe('the tap the fingers make when the last one lifts', () => {
  it.each([
    ['two fingers for 300 ms undo', 2, 0, 300, 'undo'],
    ['three fingers redo', 3, 0, 300, 'redo'],
    ['two fingers at exactly 350 ms still undo', 2, 0, 350, 'undo'],
    ['two fingers for 400 ms do nothing', 2, 0, 400, null],
    ['a finger that travelled 15 px spoils the tap', 2, 15, 100, null],
    ['12 px of travel is still a tap', 2, 12, 100, 'undo'],
    ['one finger is no tap', 1, 0, 100, null],
    ['four fingers are none either', 4, 0, 100, null],
  ] as const)('%s', (_name, count, travel, liftAt, command) => {
    const fingers = session(...Array.from({ length: count }, (_, i): [number, number] => [100 + 40 * i, 100]));
    if (travel) fingers.move(0, { x: 100 + travel, y: 100 });
    const answers = Array.from({ length: count }, (_, id) => fingers.up(id, liftAt));
    expect(answers.slice(0, -1).every((a) => a === null)).toBe(true);
    expect(answers.at(-1)).toBe(command);
    expect(fingers.count).toBe(0);
  });

  it('counts the most fingers that were down at once, not the last ones', () => {
    const fingers = session([0, 0], [50, 0]);
    expect(fingers.up(1, 100)).toBeNull();
    fingers.down(2, { x: 60, y: 0 }, 150);
    expect(fingers.up(0, 200)).toBeNull();
    expect(fingers.up(2, 250)).toBe('undo');
  });

  it('starts a new session after the last lift', () => {
    const fingers = session([0, 0], [50, 0]);
    fingers.move(0, { x: 40, y: 0 });
    fingers.up(0, 100);
    expect(fingers.up(1, 100)).toBeNull();
    fingers.down(0, { x: 0, y: 0 }, 1000);
    fingers.down(1, { x: 50, y: 0 }, 1000);
    fingers.up(0, 1100);
    expect(fingers.up(1, 1100)).toBe('undo');
  });

  it('does nothing for a finger it never saw go down', () => {
    const fingers = session([0, 0], [50, 0]);
    expect(fingers.up(7, 10)).toBeNull();
    expect(fingers.count).toBe(2);
  });
});

describe('the view steps of navigating fingers', () => {
  it('pans by a single finger’s travel since its last move', () => {
    const fingers = session([10, 10]);
    expect(fingers.move(0, { x: 15, y: 12 })).toEqual({ kind: 'pan', from: { x: 10, y: 10 }, to: { x: 15, y: 12 } });
    expect(fingers.move(0, { x: 20, y: 12 })).toEqual({ kind: 'pan', from: { x: 15, y: 12 }, to: { x: 20, y: 12 } });
  });

  it('pinches with the first two fingers, whichever of them moves, and a third one only rests', () => {
    const fingers = session([0, 0], [100, 0], [50, 50]);
    expect(fingers.move(1, { x: 200, y: 0 })).toEqual({
      kind: 'pinch',
      before: { a: { x: 0, y: 0 }, b: { x: 100, y: 0 } },
      after: { a: { x: 0, y: 0 }, b: { x: 200, y: 0 } },
    });
    expect(fingers.move(0, { x: -10, y: 0 })).toEqual({
      kind: 'pinch',
      before: { a: { x: 0, y: 0 }, b: { x: 200, y: 0 } },
      after: { a: { x: -10, y: 0 }, b: { x: 200, y: 0 } },
    });
    expect(fingers.move(2, { x: 60, y: 50 })).toBeNull();
  });

  it('turns a pinch into a pan with the finger left, and the pinch into the next two when a third was down', () => {
    const two = session([0, 0], [100, 0]);
    two.up(0, 10);
    expect(two.move(1, { x: 110, y: 0 })).toEqual({ kind: 'pan', from: { x: 100, y: 0 }, to: { x: 110, y: 0 } });

    const three = session([0, 0], [100, 0], [50, 50]);
    three.up(1, 10);
    expect(three.move(2, { x: 60, y: 50 })).toEqual({
      kind: 'pinch',
      before: { a: { x: 0, y: 0 }, b: { x: 50, y: 50 } },
      after: { a: { x: 0, y: 0 }, b: { x: 60, y: 50 } },
    });
  });

  it('steers nothing with a finger that works the tool, though its travel still spoils a tap', () => {
    const fingers = new TouchFingers();
    fingers.down(0, { x: 0, y: 0 }, 0);
    expect(fingers.navigating).toBe(false);
    expect(fingers.move(0, { x: 30, y: 0 })).toBeNull();
    fingers.down(1, { x: 100, y: 0 }, 50);
    fingers.navigate(1);
    expect(fingers.move(0, { x: 20, y: 0 })?.kind).toBe('pinch');
    fingers.up(0, 100);
    expect(fingers.up(1, 100)).toBeNull();
  });
});
