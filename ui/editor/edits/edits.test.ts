import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { ShapeSpec } from '../../engine/operations/files';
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
const ids = () => state().project.objects.map((o) => o.id);
const object = (id: string) => state().project.objects.find((o) => o.id === id)!;

beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  state().addObjects(['a', 'b', 'c'].map((id, i) => fillObject(core, id, squarePath(i * 10, 0, 5))));
  state().markSaved();
});

describe('an edit that changes nothing makes no undo step', () => {
  it.each<[string, () => void]>([
    ['a patch of equal values', () => state().updateObject('a', { name: 'a', visible: true })],
    ['an object that is not there', () => state().updateObject('nothing', { name: 'x' })],
    ['removing nothing', () => state().removeObjects(['nothing'])],
    ['a start anchor that is not there', () => state().setObjectPathStart('a', 0, 4)],
    ['a start subpath that is not there', () => state().setObjectPathStart('a', 1, 0)],
    ['an order with a missing id', () => state().applyObjectOrder(['c', 'b'])],
    ['an order with a repeated id', () => state().applyObjectOrder(['c', 'b', 'b'])],
    ['the same order', () => state().applyObjectOrder(['a', 'b', 'c'])],
    ['reordering to the same index', () => state().reorderObject('b', 1.2)],
    ['moving objects before one of themselves', () => state().moveObjectsRelative(['a', 'b'], 'b')],
    ['the hoop it has', () => state().setHoop({ name: '100 x 100', widthMm: 100, heightMm: 100 })],
    ['no multi-hoop offset', () => state().setMultiHoopOffset({ x: 0, y: 0 })],
    ['the grid mode', () => state().setMultiHoopMode('grid')],
    ['the design name it has', () => state().setDesignName(state().project.designName)],
    ['removing a colour that is not there', () => state().removeColor('nothing')],
    ['a text without a font', () => state().createTextGenerator({ text: 'Rose', font: 'Missing' })],
    ['a stitch text nothing of which can be placed', () => state().createStitchTextGenerator({ text: 'Rose' })],
    ['an image that is not there', () => state().centerImage()],
  ])('%s', (_name, edit) => {
    const before = state();
    edit();
    expect(state()).toBe(before);
  });
});

describe('object edits', () => {
  it('reorders with the index rounded and clamped, and moves objects relative to another into a group', () => {
    state().reorderObject('a', 7.6);
    expect(ids()).toEqual(['b', 'c', 'a']);
    state().moveObjectsRelative(['a', 'c'], 'b', 'g1');
    expect(ids()).toEqual(['c', 'a', 'b']);
    expect(object('a').groupId).toBe('g1');
    state().moveObjectRelative('a', null);
    expect(ids()).toEqual(['c', 'b', 'a']);
    expect(object('a').groupId).toBeUndefined();
  });

  it('brings the selection to the front and sends it to the back in its order', () => {
    state().setSelection(['b', 'a']);
    state().bringToFront();
    expect(ids()).toEqual(['c', 'a', 'b']);
    state().sendToBack();
    expect(ids()).toEqual(['a', 'b', 'c']);
  });

  it('groups and names groups: a name is trimmed, an empty one goes', () => {
    state().setSelection(['a', 'b']);
    state().groupSelection();
    const group = object('a').groupId!;
    expect(object('b').groupId).toBe(group);
    state().renameGroup(group, '  Leaves ');
    expect(state().project.groupNames).toEqual({ [group]: 'Leaves' });
    state().renameGroup(group, ' ');
    expect(state().project.groupNames).toBeUndefined();
    state().ungroupSelection();
    expect(object('a').groupId).toBeUndefined();
  });

  it('reverses the selected unlocked objects only', () => {
    state().updateObject('b', { locked: true });
    state().setSelection(['a', 'b']);
    const b = object('b');
    state().reverseSelection();
    expect(object('a').path.subpaths[0]!.anchors.map((x) => x.p.y)).toEqual([5, 5, 0, 0]);
    expect(object('a').startLocked).toBe(true);
    expect(object('b')).toBe(b);
    state().releaseStartLock();
    expect(object('a').startLocked).toBeUndefined();
  });

  it('removing the partner of a gradient leaves its primary a plain fill', () => {
    const params: FillParams = { ...(object('a').params as FillParams), gradient: { colorId: 'blue', position: 0.5, width: 0.2 } };
    state().updateParams('a', params);
    expect(ids()).toEqual(['a', 'a~verlauf2', 'b', 'c']);
    state().removeObjects(['a~verlauf2']);
    expect(ids()).toEqual(['a', 'b', 'c']);
    expect((object('a').params as FillParams).gradient).toBeUndefined();
  });

  it('removing a guide object unbinds the fills it guided', () => {
    state().bindFillGuide('a', 'b');
    const bound = object('a').params as FillParams;
    expect(bound.guidePathId).toBe('b');
    expect(bound.guideCurve!.length).toBeGreaterThan(2);
    state().removeObjects(['b']);
    expect((object('a').params as FillParams).guidePathId).toBeUndefined();
    expect(state().selection).toEqual(['a', 'c']);
  });

  it('an edit list puts slotted objects in the place of the removed ones and selects what it added', () => {
    const piece = (id: string) => fillObject(core, id, squarePath(50, 50, 2));
    state().applyObjectEdits({
      remove: ['b'],
      add: [piece('b1'), piece('b2'), piece('loose')],
      addSlot: { b1: 'b', b2: 'b' },
      update: [{ id: 'c', path: squarePath(0, 40, 3) }],
    });
    expect(ids()).toEqual(['a', 'loose', 'b1', 'b2', 'c']);
    expect(object('c').path).toEqual(squarePath(0, 40, 3));
    expect(state().selection).toEqual(['b1', 'b2', 'loose']);
    state().applyObjectEdits({ add: [piece('bottom')], addAtBottom: true });
    expect(ids()[0]).toBe('bottom');
  });

  it('a stitch-font letter keeps its path and params against a many-object patch', () => {
    const glyph: DesignObject = { ...object('a'), params: core.defaultStitchParams('manual'), stitchSource: { glyph: 'A' } };
    state().openProjectInNewTab({ ...state().project, objects: [glyph, object('b')] });
    state().updateObjectsMany([
      { id: 'a', partial: { path: squarePath(9, 9, 9), name: 'Letter' } },
      { id: 'b', partial: { name: 'Plain' } },
    ]);
    expect(object('a').path).toBe(state().past.at(-1)!.objects[0]!.path);
    expect(object('a').name).toBe('Letter');
    expect(object('b').name).toBe('Plain');
  });
});

describe('project settings and the palette', () => {
  it('stores a multi-hoop offset and takes {0, 0} as none', () => {
    state().setMultiHoopOffset({ x: 3, y: 0 });
    expect(state().project.multiHoopOffsetMm).toEqual({ x: 3, y: 0 });
    state().setMultiHoopOffset({ x: 0, y: 0 });
    expect('multiHoopOffsetMm' in state().project).toBe(false);
  });

  it('edits manual hoops by index and drops the list when it empties', () => {
    state().addManualHoop({ x: 0, y: 0, w: 100, h: 100 });
    state().updateManualHoop(0, { x: 5, y: 0, w: 100, h: 100 });
    const before = state();
    state().updateManualHoop(3, { x: 1, y: 1, w: 1, h: 1 });
    expect(state()).toBe(before);
    state().removeManualHoop(0);
    expect(state().project.manualHoops).toBeUndefined();
  });

  it('merges position compensation into its defaults and refuses values out of range', () => {
    state().setPositionCompensation({ enabled: true });
    expect(state().project.positionCompensation).toEqual({ enabled: true, modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 });
    for (const patch of [{ strengthPct: -1 }, { rangeMm: 0.5 }, { maxShiftMm: 3.5 }]) {
      expect(() => state().setPositionCompensation(patch)).toThrow('position.error.settings');
    }
  });

  it('removes a colour only when another remains, it is not locked and nothing sews with it', () => {
    state().applyThreadPalette([state().project.palette[0]!, { id: 'green', name: 'Green', hex: '#22cc22' }]);
    const withGreen = state();
    state().updateObjectsMany([{ id: 'a', partial: { colorId: 'green' } }]);
    state().removeColor('green');
    expect(state().project.palette.map((p) => p.id)).toEqual(['red', 'green']);
    state().undo();
    expect(state().project).toBe(withGreen.project);
    state().removeColor('green');
    expect(state().project.palette.map((p) => p.id)).toEqual(['red']);
    const before = state();
    state().updateColor('red', { locked: undefined });
    state().removeColor('red');
    expect(state().project.palette.map((p) => p.id)).toEqual(['red']);
    expect(before.project.palette[0]!.locked).toBe(true);
  });

  it('imports objects with their colours matched by identity, in one new group, turned with the view', () => {
    const imported = [fillObject(core, 'i1', squarePath(10, 0, 2), 'c-red'), fillObject(core, 'i2', squarePath(0, 0, 2), 'c-new')];
    state().importObjects(imported, [
      { id: 'c-red', name: 'Red', hex: '#cc2222' },
      { id: 'c-new', name: 'Green', hex: '#22cc22', locked: true },
    ], 1);
    expect(object('i1').colorId).toBe('red');
    const added = state().project.palette.at(-1)!;
    expect(added).toEqual({ id: 'c-new', name: 'Green', hex: '#22cc22' });
    expect(object('i1').groupId).toBe(object('i2').groupId);
    expect(object('i1').path.subpaths[0]!.anchors[0]!.p).toEqual({ x: 0, y: 10 });
    expect(state().selection).toEqual(['i1', 'i2']);
  });

  it('moves patches to the start when bundling, and keeps the background image selected only while there is one', () => {
    const patch = (id: string) => ({ ...fillObject(core, id, squarePath(0, 0, 4)), params: { ...core.defaultStitchParams('applique'), isPatch: true } as DesignObject['params'] });
    state().addObjects([patch('p1'), patch('p2')]);
    state().setBundlePatches(true);
    expect(ids().slice(0, 2)).toEqual(['p1', 'p2']);
    state().setImage({ dataUrl: 'data:image/png;base64,', xMm: 0, yMm: 0, widthMm: 40, heightMm: 20, opacity: 0.5, visible: true });
    state().selectImage();
    state().centerImage();
    expect(state().project.image).toMatchObject({ xMm: -20, yMm: -10 });
    expect(state().imageSelected).toBe(true);
    state().setImage(null);
    expect(state().imageSelected).toBe(false);
  });
});

describe('imports and the basting frame', () => {
  const traced = {
    paletteHex: ['#cc2222', '#00aa00'],
    regions: Array.from({ length: 6 }, (_, i) => ({ colorHex: i % 2 ? '#00AA00 ' : '#cc2222', areaMm2: 10 - i, path: squarePath(i, 0, 1) })),
    lines: [
      { colorHex: '#00aa00', path: squarePath(0, 5, 1) },
      { colorHex: '#00aa00', path: squarePath(2, 5, 1) },
    ],
  };

  it('numbers the regions of two imports on from each other and reuses colours by hex', () => {
    state().applyImageImport(traced, { xMm: 10, yMm: 0, viewQuarters: 1 });
    state().applyImageImport(traced, { xMm: 0, yMm: 0, viewQuarters: 0 }, { lineRoute: 'redwork', redworkGapMm: 3 });
    const names = state().project.objects.map((o) => o.name);
    expect(names.filter((n) => n.startsWith('Area'))).toEqual(Array.from({ length: 12 }, (_, i) => `Area ${i + 1}`));
    expect(names.filter((n) => !n.startsWith('Area') && n.length > 1)).toEqual(['Line 1', 'Line 2', 'Redwork 1']);
    expect(state().project.palette.map((p) => [p.name, p.hex])).toEqual([
      ['Red', '#cc2222'],
      ['Blue', '#2222cc'],
      ['Color 1', '#00aa00'],
    ]);
    // Moved by 10 mm, then turned a quarter: (x, y) → (−y, x).
    expect(object(state().project.objects[3]!.id).path.subpaths[0]!.anchors[0]!.p).toEqual({ x: -0, y: 10 });
    const redwork = state().project.objects.at(-1)!;
    expect(redwork.path.subpaths).toHaveLength(2);
    expect(redwork.params).toMatchObject({ mode: 'running', route: 'redwork', style: 'plain', redworkGapMm: 1 });
    expect(state().selection).toHaveLength(7);
  });

  it('places the basting frame first around the design once, and follows a moved object', () => {
    state().placeBastingFrame('Basting');
    const frame = state().project.objects[0]!;
    expect(frame).toMatchObject({ name: 'Basting', bastingFrame: true, params: { mode: 'running', basting: true } });
    expect(frame.path.subpaths[0]!.anchors.map((a) => a.p)).toEqual([
      { x: -8, y: -8 },
      { x: 33, y: -8 },
      { x: 33, y: 13 },
      { x: -8, y: 13 },
    ]);
    const steps = state().past.length;
    state().placeBastingFrame('Basting');
    expect(state().past).toHaveLength(steps);
    state().setObjectPath('c', squarePath(40, 0, 5));
    state().reorderObject(frame.id, 2);
    state().placeBastingFrame('Basting');
    expect(state().project.objects[0]!.id).toBe(frame.id);
    expect(state().project.objects[0]!.path.subpaths[0]!.anchors[1]!.p.x).toBe(53);
  });
});

describe('generators', () => {
  const star = {
    kind: 'shape' as const,
    shape: 'star' as const,
    box: { x: 0, y: 0, w: 10, h: 10 },
    params: {},
    colorId: 'red',
    name: 'Star',
  };

  it('reversing a shape keeps its generator in step: laid out again, it starts where the reversed object does', () => {
    state().addShape({ ...star, stitch: core.defaultStitchParams('running') } as ShapeSpec);
    const [id] = Object.keys(state().project.generators!);
    const shape = state().project.objects.find((o) => o.genId === id)!;
    state().reverseSelection();
    const reversed = object(shape.id);
    expect(reversed.startLocked).toBe(true);
    expect(reversed.path.subpaths[0]!.anchors.at(-1)!.p).toEqual(shape.path.subpaths[0]!.anchors[0]!.p);
    expect((state().project.generators![id!] as { pathReversed?: boolean }).pathReversed).toBe(true);
    state().editGenerator(id!, { name: 'Star again' });
    expect(object(shape.id).path).toEqual(reversed.path);
  });

  it('starting a shape at another anchor keeps its generator in step: laid out again, it starts there', () => {
    state().addShape({ ...star, stitch: core.defaultStitchParams('running') } as ShapeSpec);
    const [id] = Object.keys(state().project.generators!);
    const shape = state().project.objects.find((o) => o.genId === id)!;
    const past = state().past.length;
    state().setObjectPathStart(shape.id, 0, 3);
    const started = object(shape.id);
    expect(started.startLocked).toBe(true);
    expect(started.path.subpaths[0]!.anchors[0]!.p).toEqual(shape.path.subpaths[0]!.anchors[3]!.p);
    expect(state().past.length).toBe(past + 1);
    state().editGenerator(id!, { name: 'Star again' });
    expect(object(shape.id).path).toEqual(started.path);
  });

  it('a text taken off its path stays where its letters are', () => {
    const letters = [fillObject(core, 'l1', squarePath(0, 0, 2)), fillObject(core, 'l2', squarePath(4, 2, 2))].map((o) => ({ ...o, genId: 't' }));
    const text = { kind: 'text', text: 'ab', pathId: 'a', pathAnchor: 0.3, rotationDeg: 30 };
    state().openProjectInNewTab({ ...state().project, objects: [...state().project.objects, ...letters], generators: { t: text } });
    state().editGenerator('t', { pathId: '' });
    expect(state().project.generators!.t).toEqual({ kind: 'text', text: 'ab', pathId: '', rotationDeg: 0, origin: { x: 3, y: 2 } });
    expect(state().selection).toEqual(['l1', 'l2']);
  });

  it('a shape generator follows its object colour, dissolves into a group and deletes down to one plain object', () => {
    state().addShape({ ...star, stitch: core.defaultStitchParams('running') } as ShapeSpec);
    const [id] = Object.keys(state().project.generators!);
    const shape = state().project.objects.find((o) => o.genId === id)!;
    state().updateObject(shape.id, { colorId: 'blue' });
    expect((state().project.generators![id!] as { colorId: string }).colorId).toBe('blue');
    state().dissolveGenerator(id!);
    expect(state().project.generators).toBeUndefined();
    expect(object(shape.id)).toMatchObject({ groupId: id });
    expect(object(shape.id).genId).toBeUndefined();
    state().undo();
    state().deleteGenerator(id!);
    expect(object(shape.id).genId).toBeUndefined();
    expect(object(shape.id).groupId).toBeUndefined();
    expect(state().selection).toEqual([shape.id]);
  });
});

describe('a fill guide derived from the fill', () => {
  const bar = (x0: number, y0: number, x1: number, y1: number) => ({
    subpaths: [{ closed: true, anchors: [[x0, y0], [x1, y0], [x1, y1], [x0, y1]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false })) }],
  });
  const inside = (p: { x: number; y: number }, x0: number, y0: number, x1: number, y1: number) => p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;

  it('follows the fill when its path is set, and is the user’s own once edited by hand', () => {
    state().setObjectPath('a', bar(0, 0, 60, 6));
    const derived = core.guideCurveFromShape(object('a').path);
    expect(derived.ok).toBe(true);
    if (!derived.ok) return;
    const guide = { ...fillObject(core, 'guide', derived.path), params: core.defaultStitchParams('running') };
    state().addFillGuideCurve('a', guide);
    expect((object('a').params as FillParams).guideDerived).toBe(true);

    state().setObjectPath('a', bar(20, -30, 26, 30));
    const anchors = object('guide').path.subpaths[0]!.anchors;
    for (const anchor of anchors) expect(inside(anchor.p, 19, -31, 27, 31)).toBe(true);
    const curve = (object('a').params as FillParams).guideCurve!;
    expect(curve[0]).toEqual(core.flattenPath(object('guide').path, 0.2)[0]!.points[0]);

    state().setObjectPath('guide', bar(0, 0, 1, 1));
    expect((object('a').params as FillParams).guideDerived).toBeUndefined();
    const kept = object('guide').path;
    state().setObjectPath('a', bar(0, 0, 60, 6));
    expect(object('guide').path).toEqual(kept);
  });

  it('says why a shape gives no guide, and checks a candidate against the outline', () => {
    expect(core.guideCurveFromShape(bar(0, 0, 20, 10))).toEqual({ ok: false, reason: 'round' });
    const line = { subpaths: [{ closed: false, anchors: [[0, 3], [30, 3], [60, 9]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false })) }] };
    expect(core.guideFitCheck(bar(-5, -5, 65, 15), line)).toMatchObject({ kind: 'corner', at: { x: 30, y: 3 } });
  });
});
