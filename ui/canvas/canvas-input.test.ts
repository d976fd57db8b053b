import { describe, expect, it } from 'vitest';
import { arrowNudge, createMoveQueue } from './canvas-input';
import type { FrameSource } from './scene';

function manualFrames() {
  const waiting = new Map<number, () => void>();
  let next = 1;
  const frames: FrameSource = {
    request: (callback) => {
      waiting.set(next, callback);
      return next++;
    },
    cancel: (handle) => void waiting.delete(handle),
  };
  const run = () => {
    const callbacks = [...waiting.values()];
    waiting.clear();
    callbacks.forEach((callback) => callback());
  };
  return { frames, run, pending: () => waiting.size };
}

describe('pointer moves per animation frame', () => {
  it('handles only the newest move of a frame', () => {
    const { frames, run, pending } = manualFrames();
    const seen: number[] = [];
    const queue = createMoveQueue<number>((x) => seen.push(x), frames);
    [1, 2, 3].forEach((x) => queue.push(x));
    expect(pending()).toBe(1);
    run();
    queue.push(4);
    run();
    expect(seen).toEqual([3, 4]);
  });

  it('handles a pending move before the release, and none after a cancel', () => {
    const { frames, run } = manualFrames();
    const seen: number[] = [];
    const queue = createMoveQueue<number>((x) => seen.push(x), frames);
    queue.push(1);
    queue.flush();
    run();
    queue.push(2);
    queue.drop();
    run();
    queue.flush();
    expect(seen).toEqual([1]);
  });
});

describe('arrow keys', () => {
  it.each([
    ['ArrowUp', false, false, { x: 0, y: -0.5 }],
    ['ArrowRight', true, false, { x: 5, y: 0 }],
    ['ArrowLeft', true, true, { x: -0.1, y: 0 }],
    ['ArrowDown', false, true, { x: 0, y: 0.1 }],
    ['a', false, false, null],
  ])('%s with Shift %s and Alt %s', (key, shift, alt, move) => {
    expect(arrowNudge(key, shift, alt)).toEqual(move);
  });
});
