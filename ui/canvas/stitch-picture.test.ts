import { describe, expect, it } from 'vitest';
import type { OwnerRange, StitchCommand, StitchPlan } from '../model/plan';
import type { DesignObject } from '../model/project';
import { fabricSlices, keptInstances, stitchPicture } from './stitch-picture';
import { DESKTOP_LIMIT_BYTES, MemoryBudget } from '../engine/cache/memory-budget';
import { PlanSlots } from '../engine/cache/plan-slots';
import type { Project } from '../model/project';
import { fabricTilePx, hasAreaUnderlay, lcg } from './fabric-texture';
import { squarePath } from '../editor/store/testing';

const object = (id: string, params: object, visible = true) =>
  ({ id, visible, locked: false, colorId: 'c', path: squarePath(0, 0, 10), params }) as unknown as DesignObject;

const cmd = (x: number, cmd: StitchCommand['cmd'] = 'stitch'): StitchCommand => ({ x, y: 0, cmd });

// a: three stitches; a jump to b; b: two stitches; a colour change; c: two stitches.
const plan: StitchPlan = {
  stitches: [cmd(0), cmd(1), cmd(2), cmd(5, 'jump'), cmd(5), cmd(6), cmd(6, 'colorChange'), cmd(8), cmd(9), cmd(9, 'end')],
  threadOrder: [
    { id: 'r', hex: '#ff0000', name: 'r' },
    { id: 'b', hex: '#0000ff', name: 'b' },
  ],
  stopHints: [],
  stats: {} as StitchPlan['stats'],
} as StitchPlan;
const owners: OwnerRange[] = [
  { start: 0, end: 3, objectId: 'a' },
  { start: 3, end: 6, objectId: 'b' },
  { start: 7, end: 9, objectId: 'c' },
];
const objects = ['a', 'b', 'c'].map((id) => object(id, { mode: 'running' }));

describe('stitchPicture', () => {
  it('makes the picture of a plan once for the same drawn objects, and hands out a new record each time', () => {
    const first = stitchPicture(plan, owners, objects);
    const again = stitchPicture(plan, owners, [...objects].reverse().map((o) => ({ ...o })));
    expect(again).not.toBe(first);
    expect(again.buffers).toBe(first.buffers);
    expect(again.order).toEqual(['a', 'b', 'c']);
    const cases: [string, DesignObject[], ReadonlySet<string> | undefined, string[]][] = [
      ['one hidden', objects, new Set(['b']), ['a', 'c']],
      ['one invisible', [objects[0]!, { ...objects[1]!, visible: false }, objects[2]!], undefined, ['a', 'c']],
      ['one gone', objects.slice(1), undefined, ['b', 'c']],
    ];
    for (const [name, drawn, hidden, order] of cases) {
      const picture = stitchPicture(plan, owners, drawn, hidden);
      expect(picture.buffers, name).not.toBe(first.buffers);
      expect(picture.order, name).toEqual(order);
    }
    expect(stitchPicture(plan, [...owners], objects).buffers).not.toBe(first.buffers);
  });

  it('gives a stitch claimed by two owner ranges to the later one, and reads no range past the plan', () => {
    const claimed: OwnerRange[] = [
      { start: 0, end: 6, objectId: 'a' },
      { start: 4, end: 6, objectId: 'b' },
      { start: 7, end: 40, objectId: 'c' },
      { start: -3, end: 1, objectId: '' },
    ];
    const { buffers, order } = stitchPicture(plan, claimed, objects);
    expect(order).toEqual(['a', 'b', 'c']);
    expect([...buffers.ranges]).toEqual([
      ['a', { start: 0, count: 2 }],
      ['b', { start: 2, count: 1 }],
      ['c', { start: 3, count: 1 }],
    ]);
  });

  it('draws each object its own steps in sewing order, never a thread across a jump or a colour change', () => {
    const { buffers, order } = stitchPicture(plan, owners, objects);
    expect(order).toEqual(['a', 'b', 'c']);
    expect(buffers.count).toBe(4);
    expect([...buffers.ranges]).toEqual([
      ['a', { start: 0, count: 2 }],
      ['b', { start: 2, count: 1 }],
      ['c', { start: 3, count: 1 }],
    ]);
    expect([...buffers.segs.slice(8, 16)]).toEqual([5, 0, 6, 0, 8, 0, 9, 0]);
    // The thread after the colour change is the second one.
    expect([...buffers.cols.slice(6, 12)]).toEqual([1, 0, 0, 0, 0, 1]);
    expect(buffers.depth[0]).toBe(0);
    expect(buffers.depth[3]).toBe(1);
  });

  it('leaves out hidden links and invisible objects', () => {
    const shown = [objects[0]!, object('b', { mode: 'running' }, false), objects[2]!];
    const { order, buffers } = stitchPicture(plan, owners, shown, new Set(['c']));
    expect(order).toEqual(['a']);
    expect(buffers.count).toBe(2);
  });

  it('slices the instances at each textured fabric, in sewing order', () => {
    const picture = stitchPicture(plan, owners, objects);
    expect(fabricSlices(picture, ['c', 'b'])).toEqual([
      { start: 0, count: 2, fabricAfter: 'b' },
      { start: 2, count: 1, fabricAfter: 'c' },
      { start: 3, count: 1, fabricAfter: null },
    ]);
    expect(fabricSlices(picture, ['gone'])).toEqual([{ start: 0, count: 4, fabricAfter: null }]);
  });
});

describe('fabric textures', () => {
  it.each([
    ['teddy', 1, 32],
    ['teddy', 10, 160],
    ['waffle', 200, 512],
    ['smooth', 12.5, 38],
  ] as const)('a %s tile at %d px/mm is %d px', (kind, scale, px) => {
    expect(fabricTilePx(kind, scale)).toBe(px);
  });

  it('draws the same fabric on every redraw', () => {
    const a = lcg(32465);
    const b = lcg(32465);
    const first = [a(), a(), a()];
    expect([b(), b(), b()]).toEqual(first);
    for (const v of first) expect(v >= 0 && v < 1).toBe(true);
    // The generator wraps in 32 bits: a large state must not lose precision to doubles.
    const big = lcg(0xffffffff);
    expect(big()).toBe(((Math.imul(1664525, 0xffffffff) + 1013904223) >>> 0) / 2 ** 32);
  });

  it.each([
    ['fill', { mode: 'fill' }, true],
    ['appliqué', { mode: 'applique', fabricHex: '#ccc' }, true],
    ['running', { mode: 'running' }, false],
    ['satin column', { mode: 'satin' }, false],
    ['satin area', { mode: 'satin', style: 'contour' }, true],
  ])('a %s has an area underlay: %s', (_name, params, area) => {
    expect(hasAreaUnderlay(object('x', params))).toBe(area);
  });
});

describe('kept thread instances', () => {
  it("keeps a tab's instances while plan, objects, palette and settings stay, and makes them again otherwise", () => {
    const slots = new PlanSlots({
      budget: new MemoryBudget(DESKTOP_LIMIT_BYTES),
      settingsKey: () => 'k',
      ithBlocked: () => false,
      compile: () => plan,
    });
    const project = { objects, palette: [] } as unknown as Project;
    let made = 0;
    const make = () => (made++, stitchPicture(plan, owners, objects));
    const first = keptInstances(slots, 't', plan, project, '8|0', make);
    expect(keptInstances(slots, 't', plan, project, '8|0', make)).toBe(first);
    // The tab bar's check reads the same slot.
    expect(slots.readSlot('gl-inst', 't', objects, project.palette, '8|0')).toBe(first);
    keptInstances(slots, 't', { ...plan }, project, '8|0', make);
    keptInstances(slots, 't', plan, project, '9|0', make);
    keptInstances(slots, 'u', plan, project, '9|0', make);
    expect(made).toBe(4);
  });
});
