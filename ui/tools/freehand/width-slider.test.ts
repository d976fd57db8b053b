import { describe, expect, it } from 'vitest';
import { createViewStore } from '../../editor/view-store';
import { WidthDrag, widthAfterKey, widthAtHeight } from './width-slider';

describe('satin width slider', () => {
  it.each([
    [0, 8],
    [12, 8],
    [112, 4.5],
    [212, 1],
    [300, 1],
  ])('a pointer %s px down a 224 px rail gives %s mm', (y, width) => {
    expect(widthAtHeight(y, 224)).toBe(width);
  });

  it.each([
    ['ArrowUp', 3, 3.1],
    ['ArrowLeft', 3, 2.9],
    ['PageUp', 7.5, 8],
    ['PageDown', 1.4, 1],
    ['Home', 5, 1],
    ['End', 2, 8],
    ['ArrowDown', 0.3 + 0.1 + 0.6, 1],
    ['Enter', 3, null],
  ] as const)('%s from %s mm gives %s', (key, from, to) => {
    expect(widthAfterKey(from, key)).toBe(to);
  });

  it.each([
    ['automatic', null],
    ['a set width', 2.5],
  ])('an abandoned drag restores %s; a finished one keeps the new width', (_what, before) => {
    const view = createViewStore();
    view.getState().setFreehandSatinWidthMm(before);
    const abandoned = new WidthDrag(view);
    abandoned.move(6.2);
    expect(view.getState().freehandSatinWidthMm).toBe(6.2);
    abandoned.restore();
    expect(view.getState().freehandSatinWidthMm).toBe(before);
    const finished = new WidthDrag(view);
    finished.move(4);
    finished.finish();
    finished.restore(); // a blur after the release changes nothing
    expect(view.getState().freehandSatinWidthMm).toBe(4);
  });
});
