import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { ShapeSpec } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { FillParams } from '../../model/stitch-params';
import type { EditorStore } from '../store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let editor: EditorStore;
const state = () => editor.getState();
const object = (id: string) => state().project.objects.find((o) => o.id === id)!;
const corners = (id: string) => object(id).path.subpaths[0]!.anchors.map((a) => [a.p.x, a.p.y]);
const centreX = (id: string) => {
  const xs = corners(id).map(([x]) => x!);
  return (Math.min(...xs) + Math.max(...xs)) / 2;
};

// A square with one side curved inwards, so handles are turned and mirrored
// too while its bounds stay the square's.
function curvedSquare(x: number, y: number): Path {
  const path = squarePath(x, y, 4);
  const [a, b, ...rest] = path.subpaths[0]!.anchors;
  return { subpaths: [{ closed: true, anchors: [{ ...a!, hOut: { x: x + 1.5, y: y + 1 } }, { ...b!, hIn: { x: x + 2.5, y: y + 1 } }, ...rest] }] };
}

beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  state().addObjects([
    { ...fillObject(core, 'a', curvedSquare(0, 0)), params: { ...(core.defaultStitchParams('fill') as FillParams), angleDeg: 45 } },
    fillObject(core, 'b', squarePath(10, 0, 4)),
    fillObject(core, 'c', squarePath(20, 5, 4)),
  ]);
  state().markSaved();
});

describe('turns and mirrors come back to the very path', () => {
  it.each<[string, () => void, number]>([
    ['four quarter turns', () => state().rotateSelection(90, { x: 2, y: 2 }), 4],
    ['two horizontal mirrors', () => state().mirrorSelection('horizontal'), 2],
    ['two vertical mirrors', () => state().mirrorSelection('vertical'), 2],
  ])('%s', (_name, edit, times) => {
    state().setSelection(['a']);
    const start = object('a');
    for (let i = 0; i < times; i++) edit();
    expect(object('a').path).toEqual(start.path);
    expect((object('a').params as FillParams).angleDeg).toBe(45);
    expect(state().past.length).toBe(times + 1);
    for (let i = 0; i < times; i++) state().undo();
    expect(object('a')).toBe(start);
  });
});

describe('the selection moves as each action says', () => {
  it('turns the rows of a fill against the turn and sets the turn of the object', () => {
    state().setSelection(['a']);
    state().rotateSelection(30, { x: 0, y: 0 });
    expect((object('a').params as FillParams).angleDeg).toBe(15);
    expect(object('a').rotationDeg).toBe(30);
    state().mirrorSelection('horizontal');
    expect((object('a').params as FillParams).angleDeg).toBe(165);
  });

  it('clamps a move one hoop size beyond the hoop and the other objects', () => {
    state().setSelection(['c']);
    state().translateSelection(1000, 0);
    // The other objects reach x = 14, the hoop 50; the square may start at 150.
    expect(Math.min(...corners('c').map(([x]) => x!))).toBe(150);
  });

  it('centres the selection on the hoop centre', () => {
    state().setSelection(['b', 'c']);
    state().centerSelection();
    expect((Math.min(...corners('b').map(([x]) => x!)) + Math.max(...corners('c').map(([x]) => x!))) / 2).toBe(0);
  });

  it('aligns units, a group as one', () => {
    state().setSelection(['b', 'c']);
    state().groupSelection();
    state().setSelection(['a', 'b', 'c']);
    state().alignSelection('bottom');
    expect(corners('a').map(([, y]) => y)).toEqual([5, 5, 9, 9]);
    // The group moved as one: c stays, b keeps its offset to it.
    expect(corners('c').map(([, y]) => y)).toEqual([5, 5, 9, 9]);
    expect(corners('b').map(([, y]) => y)).toEqual([0, 0, 4, 4]);
  });

  it('spaces five objects evenly between the outer two', () => {
    state().addObjects([fillObject(core, 'd', squarePath(24, 0, 2)), fillObject(core, 'e', squarePath(40, 0, 10))]);
    state().setSelection(['a', 'b', 'c', 'd', 'e']);
    state().distributeSelection('h');
    // Centres 2 … 45, so 10.75 apart.
    expect(['a', 'b', 'c', 'd', 'e'].map(centreX)).toEqual([2, 12.75, 23.5, 34.25, 45]);
    state().undo();
    state().distributeSelection('h', 'gaps');
    // Span 50, sizes 4 + 4 + 4 + 2 + 10: four gaps of 6.5.
    expect(Math.min(...corners('b').map(([x]) => x!))).toBe(10.5);
    expect(Math.min(...corners('c').map(([x]) => x!))).toBe(21);
    expect(Math.min(...corners('d').map(([x]) => x!))).toBe(31.5);
  });

  it('scales the whole design about its centre', () => {
    state().scaleAll(2);
    // About (12, 4.5), the centre of x 0 … 24 and y 0 … 9.
    expect(corners('b')).toEqual([[8, -4.5], [16, -4.5], [16, 3.5], [8, 3.5]]);
  });
});

describe('nothing is done, and no undo step made, when nothing would move', () => {
  const select = (...ids: string[]) => () => state().setSelection(ids);
  it.each<[string, () => void, () => void]>([
    ['an empty selection', select(), () => state().rotateSelection(90, { x: 0, y: 0 })],
    ['a locked object', () => {
      state().updateObject('a', { locked: true });
      state().setSelection(['a']);
    }, () => state().mirrorSelection('vertical')],
    ['a full turn', select('a'), () => state().rotateSelection(360, { x: 0, y: 0 })],
    ['a move of nothing', select('a'), () => state().translateSelection(0, 0)],
    ['a scale by one', select('a'), () => state().scaleSelection(1, 1, { x: 0, y: 0 })],
    ['aligning one unit', select('a'), () => state().alignSelection('left')],
    ['spacing two units', select('a', 'b'), () => state().distributeSelection('h')],
    ['a design scaled by zero', () => {}, () => state().scaleAll(0)],
    ['a design scaled by one', () => {}, () => state().scaleAll(1)],
    ['a centred selection', () => {
      state().setSelection(['a']);
      state().centerSelection();
    }, () => state().centerSelection()],
  ])('%s', (_name, arrange, edit) => {
    arrange();
    const before = state();
    edit();
    expect(state()).toBe(before);
  });
});

const SHAPE: ShapeSpec = {
  kind: 'shape',
  shape: 'rect',
  box: { x: 0, y: 20, w: 10, h: 4 },
  params: {},
  colorId: 'red',
  stitch: { mode: 'running', stitchLenMm: 2.5 } as ShapeSpec['stitch'],
  name: 'Box',
};

describe('what rides on the moved objects follows', () => {
  const shapeObject = () => state().project.objects.find((o) => o.genId)!;
  const shapeSpec = () => Object.values(state().project.generators ?? {})[0] as unknown as ShapeSpec | undefined;

  it.each<[string, () => void, (spec: ShapeSpec | undefined, o: DesignObject) => void]>([
    ['a move shifts its box', () => state().translateSelection(3, 4), (spec) => expect(spec!.box).toEqual({ x: 3, y: 24, w: 10, h: 4 })],
    ['a mirror goes into its placement', () => state().mirrorSelection('horizontal'), (spec) => expect(spec!.placement).toEqual([-1, 0, 0, 1, 10, 0])],
    ['a negative scale dissolves it', () => state().scaleSelection(-2, 1, { x: 0, y: 0 }), (spec, o) => {
      expect(spec).toBeUndefined();
      expect(o.genId).toBeUndefined();
    }],
  ])('a shape generator: %s', (_name, edit, check) => {
    state().addShape(SHAPE);
    edit();
    const o = state().project.objects.find((x) => x.name === 'Box')!;
    check(shapeSpec(), o);
    if (shapeSpec()) expect(core.shapePath(shapeSpec()!)).toEqual(shapeObject().path);
  });

  it('moves the guide of a moved fill and refreshes its curve', () => {
    state().addObjects([{ ...fillObject(core, 'guide', squarePath(0, 30, 2)), params: core.defaultStitchParams('running') }]);
    state().bindFillGuide('a', 'guide');
    const curve = (object('a').params as FillParams).guideCurve!;
    state().setSelection(['a']);
    state().translateSelection(0, 5);
    expect(corners('guide')[0]).toEqual([0, 35]);
    expect((object('a').params as FillParams).guideCurve![0]).toEqual({ x: curve[0]!.x, y: curve[0]!.y + 5 });
    expect(state().past.length).toBe(4);
  });

  it('leaves registration marks behind when turning, and takes them along when moving', () => {
    state().addObjects([{ ...fillObject(core, 'mark', squarePath(40, 40, 2)), registration: true, params: core.defaultStitchParams('running') }]);
    state().setSelection(['a', 'mark']);
    const mark = object('mark');
    state().rotateSelection(90, { x: 0, y: 0 });
    expect(object('mark')).toBe(mark);
    state().translateSelection(1, 0);
    expect(corners('mark')[0]).toEqual([41, 40]);
  });
});

describe('generators of the moved objects follow or let go', () => {
  // Two letters of an outline text and two copies of a radial pattern, laid
  // out by hand: the test editor has no lettering to lay them out.
  beforeEach(() => {
    const letter = (id: string, x: number): DesignObject => ({ ...fillObject(core, id, squarePath(x, 40, 3)), genId: 'text' });
    const copy = (id: string, x: number, part: number): DesignObject => ({
      ...fillObject(core, id, squarePath(x, -40, 3)),
      genId: 'ring',
      patternPose: { part, angle: 0, x: 0, y: 0, rigid: true },
    });
    state().commit({
      ...state().project,
      objects: [...state().project.objects, letter('t1', 0), letter('t2', 4), copy('r1', -10, 0), copy('r2', 7, 0)],
      generators: {
        text: { kind: 'text', text: 'Hi', origin: { x: 0, y: 40 }, rotationDeg: 0, heightMm: 3 },
        ring: { kind: 'pattern', radial: { pivot: { x: 0, y: -40 }, baseSizeMm: 3 }, motifSizeMm: 3, count: 2 },
      },
    });
  });
  const generator = (id: string) => state().project.generators?.[id] as Record<string, unknown> | undefined;

  it('a turned text takes the turn into its pose', () => {
    state().setSelection(['t1', 't2']);
    state().rotateSelection(90, { x: 0, y: 0 });
    expect(generator('text')).toMatchObject({ origin: { x: -40, y: 0 }, rotationDeg: 90 });
    expect(object('t1').genId).toBe('text');
  });

  it('a mirrored text becomes plain letters, a partly selected one is left alone', () => {
    state().setSelection(['t1']);
    state().mirrorSelection('vertical');
    expect(generator('text')).toMatchObject({ origin: { x: 0, y: 40 } });
    state().setSelection(['t1', 't2']);
    state().mirrorSelection('vertical');
    expect(generator('text')).toBeUndefined();
    expect(object('t2').genId).toBeUndefined();
  });

  it('a mirrored radial pattern turns the other way about its mapped pivot', () => {
    state().setSelection(['r1', 'r2']);
    state().mirrorSelection('horizontal');
    expect(generator('ring')).toMatchObject({ radial: { pivot: { x: 0, y: -40 }, direction: -1, baseSizeMm: 3 } });
    expect(object('r1').genId).toBe('ring');
    // Without a layout to pose them, the copies are stitched as the plain objects they now are.
    expect(object('r1').patternPose).toBeUndefined();
  });

  it('a radial pattern stretched out of shape is dissolved', () => {
    state().setSelection(['r1', 'r2']);
    state().scaleSelection(2, 1, { x: 0, y: 0 });
    expect(generator('ring')).toBeUndefined();
    expect([object('r1').genId, object('r2').patternPose]).toEqual([undefined, undefined]);
  });
});
