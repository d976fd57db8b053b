import { describe, expect, it } from 'vitest';
import { covers, pictureTile, tileKey, tilePlacement } from './picture-tile';

const view = (tx: number, ty: number, width = 1000, height = 600, ratio = 1, scale = 4) => ({ viewport: { scale, tx, ty }, width, height, ratio });

describe('the picture tile', () => {
  it('holds 0.6 of the view more on every side, drawn shifted by that margin', () => {
    const tile = pictureTile(view(100, 50));
    expect([tile.marginX, tile.marginY]).toEqual([600, 360]);
    expect(tile.render).toMatchObject({ width: 2200, height: 1320, viewport: { scale: 4, tx: 700, ty: 410 } });
    // At its own pan the tile's first pixel sits one margin up and left of the view's.
    expect(tilePlacement(tile, view(100, 50))).toEqual({ x: -600, y: -360, k: 1 });
    expect(tilePlacement(tile, view(130, 40))).toEqual({ x: -570, y: -370, k: 1 });
    // Zoomed to twice the scale, the old tile drawn twice as large puts every design point where the new view has it.
    const zoomed = tilePlacement(tile, { ...view(100, 50), viewport: { scale: 8, tx: 30, ty: 50 } });
    expect(zoomed.k).toBe(2);
    for (const x of [-25, 0, 12.5]) expect(zoomed.x + (x * 4 + 700) * zoomed.k).toBeCloseTo(x * 8 + 30, 9);
  });

  it('is sharp until a pan nears its edge or the scale changes, and drawn at once only for a new size', () => {
    const tile = pictureTile(view(0, 0));
    const cases: [number, number, boolean][] = [
      [0, 0, true],
      [540, 0, true], // 0.9 of the margin
      [541, 0, false],
      [0, -324, true],
      [0, -325, false],
    ];
    for (const [tx, ty, kept] of cases) expect(covers(tile, view(tx, ty)), `${tx}, ${ty}`).toBe(kept);
    expect(covers(tile, view(0, 0, 1000, 600, 1, 5))).toBe(false);
    expect(tileKey(view(0, 0))).toBe(tileKey(view(300, -20, 1000, 600, 1, 5)));
    expect(tileKey(view(0, 0))).not.toBe(tileKey(view(0, 0, 1000, 601)));
    expect(tileKey(view(0, 0))).not.toBe(tileKey(view(0, 0, 1000, 600, 2)));
  });

  it('shrinks its margins to stay within 4096 device pixels a side', () => {
    const tile = pictureTile(view(0, 0, 1600, 1000, 2));
    expect(tile.render.width * 2).toBeLessThanOrEqual(4096);
    expect(tile.marginX).toBe(224);
    expect(tile.marginY).toBe(524);
    // A view already at the limit has no margin: any pan draws it again.
    const full = pictureTile(view(0, 0, 4096, 100));
    expect(full.marginX).toBe(0);
    expect(covers(full, view(1, 0, 4096, 100))).toBe(false);
  });
});
