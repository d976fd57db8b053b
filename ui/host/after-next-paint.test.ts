import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterNextPaint } from './after-next-paint';

let frames: Map<number, FrameRequestCallback>;

beforeEach(() => {
  frames = new Map();
  let lastId = 0;
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    frames.set(++lastId, callback);
    return lastId;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function runFrame(): void {
  const due = [...frames.values()];
  frames.clear();
  for (const callback of due) callback(0);
}

describe('afterNextPaint', () => {
  it('runs the callback once, in the second frame', () => {
    const callback = vi.fn();
    afterNextPaint(callback);

    runFrame();
    expect(callback).not.toHaveBeenCalled();
    runFrame();
    expect(callback).toHaveBeenCalledTimes(1);
    runFrame();
    expect(callback).toHaveBeenCalledTimes(1);
  });

  it.each([0, 1])('cancelled after %i frames, never runs and leaves no frame pending', (framesBefore) => {
    const callback = vi.fn();
    const cancel = afterNextPaint(callback);
    for (let i = 0; i < framesBefore; i++) runFrame();

    cancel();
    expect(frames.size).toBe(0);
    runFrame();
    runFrame();
    expect(callback).not.toHaveBeenCalled();
  });
});
