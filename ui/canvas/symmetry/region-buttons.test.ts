import { describe, expect, it } from 'vitest';
import { type RegionLayout, buttonBox, moveRegionButton, placeRegionButtons } from './region-buttons';

// A 1000 × 660 canvas with a 400 × 300 px hoop frame in its middle and the axis at the hoop centre.
const layout = (patch: Partial<RegionLayout> = {}): RegionLayout => ({
  canvas: { width: 1000, height: 660 },
  frame: { x0: 300, y0: 180, x1: 700, y1: 480 },
  centre: { x: 500, y: 330 },
  startAngle: 0,
  count: 2,
  sector: 0,
  locked: false,
  ...patch,
});

const overlaps = (a: ReturnType<typeof buttonBox>, b: ReturnType<typeof buttonBox>) =>
  a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

describe('placing the region buttons', () => {
  it.each([
    ['40 px high', { width: 1000, height: 40 }],
    ['40 px wide', { width: 40, height: 660 }],
  ])('shows none on a canvas %s', (_name, canvas) => {
    expect(placeRegionButtons(layout({ canvas }))).toEqual([]);
  });

  it.each([1, 2, 3, 6])('gives count %i its 2·count regions, each in its own wedge, off the frame and apart', (count) => {
    const buttons = placeRegionButtons(layout({ count }));
    expect(buttons.map((b) => b.sector)).toEqual(Array.from({ length: 2 * count }, (_, k) => k));
    const boxes = buttons.map((b) => buttonBox(b.x, b.y, b.lockLeft));
    const span = Math.PI / count;
    for (const [i, b] of buttons.entries()) {
      // Screen y grows downwards, so angles turn clockwise as on the canvas.
      const angle = (Math.atan2(b.y - 330, b.x - 500) + 2 * Math.PI) % (2 * Math.PI);
      expect(angle).toBeGreaterThanOrEqual(b.sector * span - 1e-6);
      expect(angle).toBeLessThanOrEqual((b.sector + 1) * span + 1e-6);
      const box = boxes[i]!;
      expect(overlaps(box, { x0: 298, y0: 178, x1: 702, y1: 482 })).toBe(false);
      for (const other of boxes.slice(i + 1)) expect(overlaps(box, other)).toBe(false);
    }
  });

  it('keeps a button near its region middle just outside the frame when nothing is in the way', () => {
    // Region 0 of count 2 runs from 0° to 90° (right and down): its middle leaves the frame at the bottom edge.
    const [first] = placeRegionButtons(layout());
    expect(first!.anchor).toEqual({ x: 650, y: 480 });
    expect(first!.y).toBeGreaterThan(480);
    expect(Math.hypot(first!.x - 650, first!.y - 480)).toBeLessThan(80);
  });

  it('keeps clear of the tool column and the bottom bar', () => {
    // A frame filling nearly the whole canvas pushes the buttons to the edges, where the free areas are.
    const buttons = placeRegionButtons(layout({ frame: { x0: 80, y0: 60, x1: 920, y1: 560 }, count: 4 }));
    const column = { x0: 924, y0: 0, x1: 1000, y1: 398 };
    const bar = { x0: 0, y0: 580, x1: 1000, y1: 660 };
    expect(buttons).toHaveLength(8);
    for (const b of buttons) {
      const box = buttonBox(b.x, b.y, b.lockLeft);
      expect(overlaps(box, column)).toBe(false);
      expect(overlaps(box, bar)).toBe(false);
    }
  });

  it('shows only the active button while it is locked, where it stood among all', () => {
    const all = placeRegionButtons(layout({ sector: 2 }));
    const locked = placeRegionButtons(layout({ sector: 2, locked: true }));
    expect(locked).toEqual([all[2]]);
  });

  it('follows the axis turn', () => {
    // Turned by a quarter, region 0 lies where region 1 of the unturned axis was.
    const straight = placeRegionButtons(layout());
    const turned = placeRegionButtons(layout({ startAngle: Math.PI / 2 }));
    expect(turned[0]!.anchor.x).toBeCloseTo(straight[1]!.anchor.x, 6);
    expect(turned[0]!.anchor.y).toBeCloseTo(straight[1]!.anchor.y, 6);
  });
});

describe('moving a button with the view', () => {
  const button = { sector: 0, x: 110, y: 220, lockLeft: false, anchor: { x: 100, y: 200 } };
  it.each([
    ['a pan keeps the offset', 1, { x: 60, y: 70 }],
    ['zooming out keeps it', 0.5, { x: 60, y: 70 }],
    ['zooming in grows it', 2, { x: 70, y: 90 }],
  ])('%s', (_name, ratio, expected) => {
    const moved = moveRegionButton(button, { x: 50, y: 50 }, ratio);
    expect({ x: moved.x, y: moved.y }).toEqual(expected);
    expect(moved.anchor).toEqual({ x: 50, y: 50 });
  });
});
