import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { BooleanOp } from '../../engine/operations/geometry';
import { readCoreWasm } from '../../engine/testing';
import type { Path, Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { EditorEnv } from '../store/editor-env';
import type { EditorStore } from '../store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';
import { booleanCombine, knockOut } from './booleans';
import { removeHoles, smoothObjects, splitParts } from './cleanup';
import { knifeByPath, knifeStroke } from './knife';
import { booleanNotice, knockOutNotice, removeHolesNotice, splitPartsNotice } from './notices';
import { patchFromContour } from './patch';
import type { ShapeResult } from './shape-result';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let env: EditorEnv;
let editor: EditorStore;
const state = () => editor.getState();
const objects = () => state().project.objects;
const object = (id: string) => objects().find((o) => o.id === id)!;
const areaOf = (path: Path) => core.regionArea(core.pathRegion(path));

const line = (id: string, points: readonly Point[]): DesignObject => ({
  ...fillObject(core, id, { subpaths: [{ closed: false, anchors: points.map((p) => ({ p, hIn: null, hOut: null, smooth: false })) }] }),
  params: core.defaultStitchParams('running'),
});

// A 20 mm square ring with a 10 mm hole.
const ringPath = (): Path => ({ subpaths: [...squarePath(0, 0, 20).subpaths, ...squarePath(5, 5, 10).subpaths] });

function apply(result: ShapeResult) {
  expect(result.status).toBe('ok');
  state().applyObjectEdits(result.edits!);
}

beforeEach(() => {
  env = testEnv(core);
  ({ editor } = testEditor(env));
  state().addObjects([
    { ...fillObject(core, 'a', squarePath(0, 0, 10)), groupId: 'g' },
    fillObject(core, 'b', squarePath(5, 5, 10), 'blue'),
    fillObject(core, 'far', squarePath(40, 40, 5)),
  ]);
  state().markSaved();
});

describe('booleans of two overlapping squares', () => {
  it.each<[BooleanOp, number]>([
    ['union', 175],
    ['intersect', 25],
    ['difference', 75],
    ['exclude', 150],
  ])('%s', (op, area) => {
    apply(booleanCombine(env, objects(), ['b', 'a'], op));
    const [made, far] = objects();
    expect(far!.id).toBe('far');
    expect(areaOf(made!.path)).toBeCloseTo(area, 6);
    // The first in stitch order lends its name, colour, parameters, group and place.
    expect([made!.name, made!.colorId, made!.groupId]).toEqual(['a', 'red', 'g']);
    expect(state().selection).toEqual([made!.id]);
    state().undo();
    expect(objects().map((o) => o.id)).toEqual(['a', 'b', 'far']);
  });

  it.each<[string, () => ShapeResult, string, string | undefined]>([
    ['one shape', () => booleanCombine(env, objects(), ['a'], 'union'), 'needTwo', 'objlist.needTwo'],
    ['a union with an open line', () => {
      state().addObjects([line('l', [{ x: 0, y: 0 }, { x: 9, y: 9 }])]);
      return booleanCombine(env, objects(), ['a', 'l'], 'union');
    }, 'openPath', 'objlist.unionOpen'],
    ['shapes that do not meet', () => booleanCombine(env, objects(), ['a', 'far'], 'intersect'), 'empty', 'objlist.boolEmpty'],
    ['a knock-out of shapes that do not meet', () => knockOut(env, objects(), ['a', 'far']), 'noChange', undefined],
  ])('%s', (_name, run, status, key) => {
    const before = state().project;
    const result = run();
    expect(result.status).toBe(status);
    expect(result.edits).toBeUndefined();
    const notice = _name.includes('knock') ? knockOutNotice(result) : booleanNotice(result, 'union');
    expect(notice?.key).toBe(key);
    expect(state().project.objects.filter((o) => o.id !== 'l')).toEqual(before.objects);
  });

  it('knocks the later shape out of the earlier, and removes one lying wholly under another', () => {
    apply(knockOut(env, objects(), ['a', 'b']));
    expect(areaOf(object('a').path)).toBeCloseTo(75, 6);
    state().addObjects([fillObject(core, 'twin', squarePath(40, 40, 5))]);
    apply(knockOut(env, objects(), ['far', 'twin']));
    expect(objects().map((o) => o.id)).not.toContain('far');
  });
});

describe('the knife', () => {
  beforeEach(() => state().addObjects([fillObject(core, 'ring', ringPath())]));

  it('cuts a ring across both walls into two numbered pieces in its place', () => {
    const stroke = [{ x: -3, y: 10 }, { x: 23, y: 10 }];
    const result = knifeStroke(env, [object('ring')], [], stroke);
    apply(result);
    const pieces = objects().slice(3);
    expect(pieces.map((o) => o.name)).toEqual(['ring 1', 'ring 2']);
    for (const piece of pieces) expect(areaOf(piece.path)).toBeCloseTo(150, 1);
    expect(state().selection).toEqual(pieces.map((o) => o.id));
    state().undo();
    expect(objects().at(-1)!.id).toBe('ring');
  });

  it('opens a ring cut through one wall into its hole, keeping it one object', () => {
    apply(knifeStroke(env, [object('ring')], [], [{ x: -3, y: 10 }, { x: 10, y: 10 }]));
    expect(object('ring').path.subpaths.length).toBe(1);
  });

  it('changes only the last selected of the objects a stroke cuts, else the last one', () => {
    const stroke = [{ x: 7, y: -3 }, { x: 7, y: 25 }];
    const cut = (selection: string[]) => knifeStroke(env, objects(), selection, stroke).edits!;
    expect(cut([]).remove).toEqual(['ring']);
    expect(cut(['a']).remove).toEqual(['a']);
  });

  it('says the cut must cross the shape when it misses', () => {
    const result = knifeStroke(env, objects(), [], [{ x: 30, y: 0 }, { x: 30, y: 30 }]);
    expect(result).toEqual({ status: 'noChange', messageKey: 'knife.needCross' });
  });

  it('cuts by a path object: a circle splits a square into a disc and a square with a hole', () => {
    const disc: DesignObject = { ...fillObject(core, 'disc', core.buildShape('ellipse', { x: 42, y: 42, w: 1, h: 1 })) };
    state().addObjects([disc]);
    const result = knifeByPath(env, objects(), 'disc');
    expect([result.cutCount, result.messageKey]).toEqual([1, 'editor.knifePath.doneOne']);
    apply(result);
    expect(objects().filter((o) => o.name.startsWith('far ')).map((o) => o.path.subpaths.length).sort()).toEqual([1, 2]);
  });

  it('cuts a zigzag line crossed three times into four numbered lines', () => {
    state().addObjects([
      line('zig', [{ x: 0, y: 30 }, { x: 5, y: 40 }, { x: 10, y: 30 }, { x: 15, y: 40 }]),
      line('blade', [{ x: -1, y: 35 }, { x: 16, y: 35 }]),
    ]);
    const result = knifeByPath(env, objects(), 'blade');
    apply(result);
    expect(objects().filter((o) => o.name.startsWith('zig ')).map((o) => o.name)).toEqual(['zig 1', 'zig 2', 'zig 3', 'zig 4']);
    expect(knifeByPath(env, objects(), 'far').messageKey).toBe('editor.knifePath.noCut');
  });

  it('leaves hidden and locked objects whole', () => {
    state().updateObjectsMany([{ id: 'a', partial: { visible: false } }, { id: 'ring', partial: { locked: true } }]);
    expect(knifeStroke(env, objects(), [], [{ x: 2, y: -3 }, { x: 2, y: 25 }]).messageKey).toBe('knife.needCross');
  });
});

describe('cleaning up shapes', () => {
  beforeEach(() => state().addObjects([fillObject(core, 'ring', ringPath())]));

  it('removes holes and splits areas, each counting what it did', () => {
    const holes = removeHoles(env, objects(), ['ring', 'a']);
    expect(removeHolesNotice(holes)).toEqual({ key: 'ctx.removeHolesDone', params: { n: 1 } });
    expect(removeHolesNotice(removeHoles(env, objects(), ['a']))).toEqual({ key: 'ctx.removeHolesNone' });
    const islands: Path = { subpaths: [...squarePath(0, 50, 5).subpaths, ...squarePath(10, 50, 5).subpaths] };
    state().addObjects([{ ...fillObject(core, 'two', islands), startLocked: true, trimAfter: 'trim' }]);
    const split = splitParts(env, objects(), ['two', 'ring']);
    expect(splitPartsNotice(split)).toEqual({ key: 'ctx.splitPartsDone', params: { n: 2 } });
    apply(split);
    const [first, second] = objects().slice(-2);
    expect([first!.name, second!.name]).toEqual(['two 1', 'two 2']);
    expect(first!.groupId).toBe(second!.groupId);
    expect([first!.startLocked, second!.startLocked, first!.trimAfter, second!.trimAfter]).toEqual([true, undefined, undefined, 'trim']);
    expect(splitPartsNotice(splitParts(env, objects(), ['a']))).toEqual({ key: 'ctx.splitPartsNone' });
  });

  it('smooths the selected unlocked shapes', () => {
    state().updateObject('b', { locked: true });
    const smooth = smoothObjects(env, objects(), ['a', 'b']);
    expect(smooth.updated).toBe(1);
    expect(smooth.edits!.update!.map((u) => u.id)).toEqual(['a']);
  });

  it('makes an appliqué patch from a contour, stitched first', () => {
    const contour = squarePath(-2, -2, 14);
    apply(patchFromContour(env, objects(), ['a', 'b'], contour, (id) => state().project.palette.find((c) => c.id === id)));
    const patch = objects()[0]!;
    expect(patch.name).toBe('Applique');
    expect(patch.params).toMatchObject({ mode: 'applique', isPatch: true, fabricHex: '#cc2222' });
    expect(patchFromContour(env, objects(), [], contour, () => undefined).status).toBe('empty');
  });
});

describe('lines joined and merged', () => {
  beforeEach(() => {
    state().addObjects([
      line('two', [{ x: 0, y: 0 }, { x: 10, y: 0 }]),
      line('three', [{ x: 0, y: 20 }, { x: 10, y: 20 }, { x: 10, y: 30 }]),
      line('other', [{ x: 20, y: 0 }, { x: 30, y: 0 }]),
    ]);
  });

  it.each<[string, string, string, boolean]>([
    ['the ends of a two-anchor line', 'two:0:0', 'two:0:1', false],
    ['an inner anchor', 'three:0:1', 'three:0:2', false],
    ['the ends of a three-anchor line', 'three:0:0', 'three:0:2', true],
    ['two lines', 'two:0:1', 'other:0:0', true],
  ])('%s', (_name, first, second, joined) => {
    state().setSelection(['two', 'three', 'other']);
    expect(state().connectNodes(first, second)).toBe(joined);
  });

  it('joins two lines into the first, the second gone, in one undo step', () => {
    state().setSelection(['two', 'other']);
    state().connectNodes('two:0:1', 'other:0:0');
    expect(objects().map((o) => o.id)).not.toContain('other');
    expect(object('two').path.subpaths[0]!.anchors.map((a) => a.p.x)).toEqual([0, 10, 20, 30]);
    state().undo();
    expect(object('other')).toBeDefined();
  });

  it('merges lines of one colour into a redwork object and dissolves it again', () => {
    expect(state().createRedwork(['two', 'other'], { name: 'Redwork', gapMm: 3, stitchLenMm: 0.5 })).toBe(true);
    expect(object('two').params).toMatchObject({ route: 'redwork', redworkGapMm: 1, stitchLenMm: 1, style: 'plain' });
    expect(object('two').path.subpaths.length).toBe(2);
    // One object that is redwork already: nothing to merge.
    expect(state().createRedwork(['two'], { name: 'R', gapMm: 0, stitchLenMm: 2 })).toBe(false);
    expect(state().dissolveRedwork(['two'], 'Line')).toBe(true);
    expect(objects().filter((o) => o.name.startsWith('Line ')).map((o) => o.name)).toEqual(['Line 1', 'Line 2']);
    expect(object('two').params).not.toHaveProperty('route');
  });
});
