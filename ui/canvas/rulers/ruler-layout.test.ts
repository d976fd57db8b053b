import { describe, expect, it } from 'vitest';
import { elementToDrawing } from '../../view/view-transform';
import { canvasRulers, rulerCursorPx, rulerMarks, rulerOrigin } from './ruler-layout';

const size = { width: 800, height: 600 };
const view = { scale: 2, tx: 300, ty: 250 };

describe('canvas rulers', () => {
  it.each([
    [0, 'x', 'tx', false, 'y', 'ty', false],
    [1, 'y', 'ty', false, 'x', 'tx', true],
    [2, 'x', 'tx', true, 'y', 'ty', true],
    [3, 'y', 'ty', true, 'x', 'tx', false],
  ] as const)('in a view turned %i quarters show the axes the screen edges run along', (q, hAxis, hPan, hFlip, vAxis, vPan, vFlip) => {
    const { h, v } = canvasRulers(size, q);
    expect([h.axis, h.pan, h.flip, h.lengthPx]).toEqual([hAxis, hPan, hFlip, 800]);
    expect([v.axis, v.pan, v.flip, v.lengthPx]).toEqual([vAxis, vPan, vFlip, 600]);
  });

  // The mark of a design point must sit where the canvas shows it, whatever the turn.
  it.each([0, 1, 2, 3])('put the cursor mark under the pointer in a view turned %i quarters', (q) => {
    const { h, v } = canvasRulers(size, q);
    const element = { x: 523, y: 141 };
    const drawn = elementToDrawing(element, size, q);
    const design = { x: (drawn.x - view.tx) / view.scale, y: (drawn.y - view.ty) / view.scale };
    expect(rulerCursorPx(h, view, design)).toBeCloseTo(element.x, 9);
    expect(rulerCursorPx(v, view, design)).toBeCloseTo(element.y, 9);
  });

  it('count from the pan, or from the far end when flipped, over the whole length', () => {
    const { h, v } = canvasRulers(size, 2);
    expect(rulerOrigin(h, view)).toBe(500);
    const ticks = rulerMarks(h, view);
    expect(ticks[0]!.px).toBeLessThanOrEqual(800);
    expect(ticks.at(-1)!.px).toBeGreaterThanOrEqual(0);
    expect(ticks.every((t) => t.px >= -1e-6 && t.px <= 800 + 1e-6)).toBe(true);
    // 2 px/mm: minor ticks every 5 mm, majors every 50 mm; 0 mm at the origin.
    const zero = ticks.find((t) => t.mm === 0)!;
    expect(zero).toMatchObject({ px: 500, major: true });
    expect(ticks.find((t) => t.mm === 5)!.px).toBe(490);
    expect(rulerMarks(v, view).find((t) => t.mm === 50)).toMatchObject({ px: 350 - 100, major: true });
  });

  it('have no cursor mark while the pointer is away', () => {
    expect(rulerCursorPx(canvasRulers(size, 0).h, view, null)).toBeNull();
  });
});
