import { afterEach, describe, expect, it, vi } from 'vitest';
import { dispatchDroppedFiles, isAcceptedDropFile, registerDropHandler } from './drop-files';

const file = (name: string) => new File([], name);

describe('files dropped on the canvas', () => {
  let stop: (() => void) | null = null;
  afterEach(() => stop?.());

  it.each([
    ['LOGO.PNG', true],
    ['rose.tsr', true],
    ['rose.TsrStitch', true],
    ['border.dst', true],
    ['a.b.jef', true],
    ['Border.TAP', true],
    ['design.hemforge', false],
    ['notes.txt', false],
    ['dst', false],
    ['photo.png.zip', false],
  ])('%s accepted: %s', (name, accepted) => {
    expect(isAcceptedDropFile(name)).toBe(accepted);
  });

  it('go to the latest handler, and an old unregister does not silence the new one', () => {
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = registerDropHandler(first);
    stop = registerDropHandler(second);
    stopFirst();
    dispatchDroppedFiles([file('a.dst')]);
    dispatchDroppedFiles([]);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    stop();
    dispatchDroppedFiles([file('b.dst')]);
    expect(second).toHaveBeenCalledTimes(1);
  });
});
