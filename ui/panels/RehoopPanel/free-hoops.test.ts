import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { Hoop } from '../../model/project';
import { brandOf, hoopAround, hoopChoices, markPointByHand, resized, sizeOptions, turned } from './free-hoops';

const hoop = (name: string, widthMm: number, heightMm: number): Hoop => ({ name, widthMm, heightMm });
const box = (minX: number, minY: number, maxX: number, maxY: number) => ({ minX, minY, maxX, maxY });

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const HOOPS = [
  hoop('bernette L (140 × 260 mm)', 140, 260),
  hoop('bernette S (100 × 100 mm)', 100, 100),
  hoop('bernette M (120 × 180 mm)', 120, 180),
  hoop('Mini (50 × 70 mm)', 50, 70),
  hoop('bernette XL (150 × 400 mm)', 150, 400),
];

describe('hoop choices for free hoops', () => {
  it('the brand is the name up to the first blank or parenthesis', () => {
    expect(['bernette M (1)', 'Viking/Pfaff (120)', '8" × 8"', 'Solo'].map(brandOf)).toEqual(['bernette', 'Viking/Pfaff', '8"', 'Solo']);
  });

  it('are the design hoop maker\'s hoops no larger than it, smallest first', () => {
    expect(hoopChoices(HOOPS, HOOPS[0]!)).toEqual([
      { w: 100, h: 100 },
      { w: 120, h: 180 },
      { w: 140, h: 260 },
    ]);
  });

  it('hold the design hoop itself when the settings lack it', () => {
    expect(hoopChoices(HOOPS, hoop('bernette Custom', 110, 120))).toEqual([
      { w: 100, h: 100 },
      { w: 110, h: 120 },
    ]);
  });
});

describe('a hoop around the selection', () => {
  const choices = [
    { w: 100, h: 100 },
    { w: 120, h: 180 },
  ];
  it.each([
    ['the smallest hoop that holds it with 6 mm room', box(0, 0, 88, 60), { x: -6, y: -20, w: 100, h: 100 }],
    ['a larger hoop for a taller selection', box(0, 0, 80, 100), { x: -20, y: -40, w: 120, h: 180 }],
    ['the largest hoop when none holds it', box(0, 0, 200, 100), { x: 40, y: -40, w: 120, h: 180 }],
  ])('%s', (_, bounds, expected) => {
    expect(hoopAround(core, bounds, choices)).toEqual(expected);
  });

  it('is the padded selection itself without any choices', () => {
    expect(hoopAround(core, box(10, 10, 10, 20), [])).toEqual({ x: 4, y: 4, w: 12, h: 22 });
  });
});

describe('editing a free hoop', () => {
  it('turning keeps the centre and swaps the sides; turning again undoes it', () => {
    const start = { x: 0, y: 0, w: 130, h: 180 };
    const once = turned(start);
    expect(once).toEqual({ x: -25, y: 25, w: 180, h: 130, rot: 90 });
    expect(turned(once)).toEqual(start);
  });

  it('a new size keeps the centre, and a turned hoop takes it turned', () => {
    expect(resized({ x: 0, y: 0, w: 100, h: 100 }, { w: 120, h: 180 })).toEqual({ x: -10, y: -40, w: 120, h: 180 });
    expect(resized({ x: 0, y: 0, w: 100, h: 100, rot: 90 }, { w: 120, h: 180 })).toEqual({ x: -40, y: -10, w: 180, h: 120, rot: 90 });
  });

  it('offers the sizes that hold its objects either way round, and its own odd size', () => {
    const entry = { x: 0, y: 0, w: 130, h: 130 };
    // A 110 × 60 mm object centred in the entry: the 100 mm hoops cannot hold it, the 50 × 70 mm one neither.
    const options = sizeOptions(HOOPS, HOOPS[0]!, entry, [box(10, 35, 120, 95), box(500, 500, 600, 600)]);
    expect(options).toEqual([
      { w: 130, h: 130 },
      { w: 120, h: 180 },
      { w: 140, h: 260 },
    ]);
  });
});

describe('a registration mark placed by hand', () => {
  const cells = [
    { x: 0, y: 0, w: 100, h: 100 },
    { x: 80, y: 0, w: 100, h: 100 },
    { x: 300, y: 0, w: 100, h: 100 },
  ];
  it.each([
    ['goes into the overlap of the second hoop with the first', [], { x: 90, y: 50 }],
    ['stays there while the second hoop shares one mark', [{ x: 90, y: 10 }], { x: 90, y: 50 }],
    ['moves to a hoop overlapping none at its middle', [{ x: 90, y: 10 }, { x: 90, y: 90 }], { x: 350, y: 50 }],
  ])('%s', (_, marks, expected) => {
    expect(markPointByHand(cells, marks, box(0, 0, 400, 100))).toEqual(expected);
  });

  it('goes to the middle of the design once every hoop is served', () => {
    expect(markPointByHand(cells.slice(0, 2), [{ x: 90, y: 10 }, { x: 90, y: 90 }], box(0, 0, 180, 60))).toEqual({ x: 90, y: 30 });
    expect(markPointByHand(cells.slice(0, 1), [], null)).toEqual({ x: 0, y: 0 });
  });
});

describe('core proposing hoops and marks through the facade', () => {
  const square = (id: string, x: number, groupId?: string) => ({
    id,
    name: id,
    path: { subpaths: [{ closed: true, anchors: [[x, 0], [x + 20, 0], [x + 20, 20], [x, 20]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
    colorId: 'red',
    params: core.defaultStitchParams('running'),
    visible: true,
    locked: false,
    ...(groupId ? { groupId } : {}),
  });

  it('one hoop per group, centred on it', () => {
    const hoops = core.autoFreeHoops([square('a', -100, 'g'), square('b', -70, 'g'), square('c', 60)] as never, [{ w: 100, h: 100 }]);
    expect(hoops.map((h) => [h.x + h.w / 2, h.y + h.h / 2, h.w])).toEqual([
      [-75, 10, 100],
      [70, 10, 100],
    ]);
  });

  it('a grid mark on the first seam below the design, none for a single cell', () => {
    const cells = [
      { x: -183, y: -90, w: 130, h: 180, col: 0, row: 0 },
      { x: -65, y: -90, w: 130, h: 180, col: 1, row: 0 },
    ];
    expect(core.gridRegistrationPoint(cells, [], box(-125, -60, 125, 60))).toEqual({ x: -59, y: 65 });
    expect(core.gridRegistrationPoint(cells.slice(0, 1), [], box(-125, -60, 125, 60))).toBeNull();
  });

  it('registration marks for free hoops, with the hoops left short', () => {
    const side = [
      { x: 0, y: 0, w: 100, h: 100, col: 0, row: 0 },
      { x: 60, y: 0, w: 100, h: 100, col: 1, row: 0 },
      { x: 300, y: 0, w: 100, h: 100, col: 2, row: 0 },
    ];
    const placed = core.placeRegistrationMarks(side, [], []);
    expect(placed.points).toHaveLength(2);
    expect(placed.points.every((p) => p.x >= 63 && p.x <= 97)).toBe(true);
    expect([placed.unresolved, placed.tight]).toEqual([[3], []]);
  });
});
