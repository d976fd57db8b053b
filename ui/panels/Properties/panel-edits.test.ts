import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { EditorStore } from '../../editor/store/editor-store';
import { TURN_FLAT, fillObject, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { defaultSettings } from '../../model/settings/defaults';
import type { DesignObject } from '../../model/project';
import type { FillParams, IthParams, StitchMode, StitchParams } from '../../model/stitch-params';
import { applyParams, chooseMode, freshParams, ithKindChange, mergeParams, moveEdge, resize, setStopAfter, setTrimAfter, turn } from './panel-edits';
import { activeSwatch, offeredModes, removableColors, selectedObjects, stopTarget, unlockedBounds } from './selection';

let core: Core;
let editor: EditorStore;
const state = () => editor.getState();
const object = (id: string) => state().project.objects.find((o) => o.id === id)!;
const selected = () => selectedObjects(state().project, state().selection);
const box = () => unlockedBounds(core, selected());
const fresh = (mode: StitchMode) => (o: DesignObject) => freshParams(core, defaultSettings(), mode, o, state().project.palette);

beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  const wide = { ...fillObject(core, 'wide', squarePath(0, 0, 10)), path: rectPath(-50, -20, 100, 40) };
  const line: DesignObject = {
    ...fillObject(core, 'line', squarePath(0, 0, 1), 'blue'),
    path: { subpaths: [{ closed: false, anchors: [anchor(0, 30), anchor(20, 30)] }] },
    params: core.defaultStitchParams('running'),
  };
  state().addObjects([wide, line]);
  state().markSaved();
});

function anchor(x: number, y: number) {
  return { p: { x, y }, hIn: null, hOut: null, smooth: false };
}

function rectPath(x: number, y: number, w: number, h: number) {
  return { subpaths: [{ closed: true, anchors: [anchor(x, y), anchor(x + w, y), anchor(x + w, y + h), anchor(x, y + h)] }] };
}

describe('the size, place and turn fields', () => {
  it('scales a 100 × 40 mm selection to 50 × 20 mm about its centre with the aspect locked, in one undo step', () => {
    state().setSelection(['wide']);
    const steps = state().past.length;
    resize(editor, box(), 'width', 50, 'locked');
    expect(box()).toEqual({ minX: -25, minY: -10, maxX: 25, maxY: 10 });
    expect(state().past).toHaveLength(steps + 1);
  });

  it('changes only the typed side with the aspect free', () => {
    state().setSelection(['wide']);
    resize(editor, box(), 'height', 10, 'free');
    expect(box()).toEqual({ minX: -50, minY: -5, maxX: 50, maxY: 5 });
  });

  it('moves the left and top edges to the typed places and turns about the centre', () => {
    state().setSelection(['wide']);
    const steps = state().past.length;
    moveEdge(editor, box(), 'x', 5);
    moveEdge(editor, box(), 'y', -1);
    expect(box()).toEqual({ minX: 5, minY: -1, maxX: 105, maxY: 39 });
    turn(editor, box(), 90);
    const b = box()!;
    expect([b.maxX - b.minX, b.maxY - b.minY].map((v) => Math.round(v))).toEqual([40, 100]);
    expect(state().past).toHaveLength(steps + 3);
  });

  it('does nothing without unlocked objects, and for a box without size', () => {
    state().updateObject('wide', { locked: true });
    state().setSelection(['wide']);
    expect(box()).toBeNull();
    const before = state().project;
    resize(editor, box(), 'width', 10, 'locked');
    moveEdge(editor, box(), 'x', 3);
    turn(editor, box(), 90);
    resize(editor, { minX: 0, minY: 0, maxX: 0, maxY: 5 }, 'width', 10, 'locked');
    expect(state().project).toBe(before);
  });
});

describe('the stitch-mode choice', () => {
  it('keeps the parameters of the mode it leaves: fill → satin → fill gives the earlier fill back', () => {
    const tuned: FillParams = { ...(object('wide').params as FillParams), spacingMm: 0.5, angleDeg: 12 };
    state().updateParams('wide', tuned);
    chooseMode(editor, [object('wide')], 'satin', fresh('satin'));
    expect(object('wide').params.mode).toBe('satin');
    expect(object('wide').paramsByMode?.fill).toEqual(tuned);
    chooseMode(editor, [object('wide')], 'fill', fresh('fill'));
    expect(object('wide').params).toEqual(tuned);
    expect(object('wide').paramsByMode).toEqual({ satin: expect.objectContaining({ mode: 'satin' }) });
  });

  it('changes only the objects in another mode, in one commit, and nothing when all have it', () => {
    const before = state().past.length;
    chooseMode(editor, [object('wide'), object('line')], 'running', fresh('running'));
    expect(object('wide').params.mode).toBe('running');
    expect(object('line').paramsByMode).toBeUndefined();
    expect(state().past.length).toBe(before + 1);
    const project = state().project;
    chooseMode(editor, [object('wide'), object('line')], 'running', fresh('running'));
    expect(state().project).toBe(project);
  });

  it('takes fresh defaults from the settings: satin without automatic density and clamped, appliqué in the thread colour', () => {
    const settings = { ...defaultSettings(), satin: { widthMm: 12, spacingMm: 0.3, underlay: 'none', autoDensity: true } };
    const satin = freshParams(core, settings, 'satin', object('wide'), state().project.palette);
    expect(satin).toMatchObject({ mode: 'satin', widthMm: 8, spacingMm: 0.3 });
    expect(satin).not.toHaveProperty('autoDensity');
    expect(fresh('applique')(object('line'))).toMatchObject({ mode: 'applique', fabricHex: '#2222cc' });
    expect(fresh('manual')(object('line'))).toEqual({ mode: 'manual' });
  });

  it('offers in-the-hoop only for closed outlines of three or more anchors that carry a project record', () => {
    expect(offeredModes([object('wide')])).not.toContain('ith');
    expect(offeredModes([object('line')])).not.toContain('ith');
    const pouch = { ...object('wide'), paramsByMode: { ith: { mode: 'ith' } as never } };
    expect(offeredModes([pouch])).toContain('ith');
    expect(offeredModes([pouch, object('line')])).not.toContain('ith');
  });
});

describe('in-the-hoop records in the panel', () => {
  const square = () => ({ ...object('wide'), path: rectPath(0, 0, 60, 60) });

  it('starts a fresh record from the path with the settings\' seam values, and gives a remembered one without openings the path\'s own', () => {
    const settings = { ...defaultSettings(), ith: { stitchLenMm: 3, passes: 1 as const, frontSeamOffsetMm: 1, allowanceMm: 8 } };
    const made = freshParams(core, settings, 'ith', square(), state().project.palette) as IthParams;
    expect(made).toMatchObject({ mode: 'ith', kind: 'turn-flat', stitchLenMm: 3, passes: 1, allowanceMm: 8 });
    expect(made.openings).toEqual([{ ring: 0, position: 0.625, lengthMm: 30, purpose: 'turn' }]);

    const remembered = { ...made, openings: [] };
    const project = state().project;
    const objects = project.objects.map((o) => (o.id === 'wide' ? { ...o, path: square().path, paramsByMode: { ith: remembered } } : o));
    state().commit({ ...project, objects }, state().selection);
    const taken = (o: DesignObject, params: StitchParams) => (params.mode === 'ith' ? core.withAutoOpening(o.path, params) : params);
    chooseMode(editor, [object('wide')], 'ith', () => null, taken);
    expect((object('wide').params as IthParams).stitchLenMm).toBe(3);
    expect((object('wide').params as IthParams).openings).toEqual(made.openings);
  });

  it('changes the kind to the kind\'s own layers, steps and openings, keeping the seam values', () => {
    const pouch = { ...square(), params: { ...(TURN_FLAT as IthParams), allowanceMm: 7, stitchLenMm: 2 } };
    const raw = mergeParams(pouch.params, ithKindChange(core, pouch, 'raw-edge')) as IthParams;
    expect(raw).toMatchObject({ kind: 'raw-edge', openings: [], allowanceMm: 7, stitchLenMm: 2 });
    expect(raw.layers[1]).toMatchObject({ id: 'back', location: 'bottom', face: 'right' });
    const envelope = mergeParams(raw, ithKindChange(core, { ...pouch, params: raw }, 'envelope')) as IthParams;
    expect(envelope.envelope).toMatchObject({ overlapMm: 20, hemMm: 10 });
    // The split line's fields read and write through core: 25 % across the 60 mm square is y = 15.
    const path = square().path;
    expect(core.envelopeSplitFields(path, envelope.envelope)).toMatchObject({ positionPct: 50, angleDeg: 0 });
    expect(core.withEnvelopeSplit(path, undefined, 25, null)).toMatchObject({ start: { x: 0, y: 15 }, end: { x: 60, y: 15 }, hemMm: 10 });
    const back = mergeParams(envelope, ithKindChange(core, { ...pouch, params: envelope }, 'turn-flat')) as IthParams;
    expect(back).not.toHaveProperty('envelope');
    expect(back.openings).toHaveLength(1);
  });
});

describe('the mode sections write through one merge', () => {
  it('merges the change into every object and removes keys given as undefined', () => {
    const withGradient = { ...(object('wide').params as FillParams), gradient: { colorId: 'blue', position: 0.5, width: 0.6 } };
    state().updateParams('wide', withGradient);
    const before = state().past.length;
    applyParams(editor, [object('wide')], { spacingMm: 0.3, gradient: undefined });
    expect(object('wide').params).toMatchObject({ spacingMm: 0.3 });
    expect(object('wide').params).not.toHaveProperty('gradient');
    expect(state().past.length).toBe(before + 1);
  });

  it('makes no undo step for a change that changes nothing', () => {
    const params = object('wide').params;
    expect(mergeParams(params, { spacingMm: (params as FillParams).spacingMm, gradient: undefined })).toBe(params);
    const before = state().project;
    applyParams(editor, [object('wide')], { spacingMm: (params as FillParams).spacingMm });
    expect(state().project).toBe(before);
  });
});

describe('stop and trim after objects', () => {
  it('sets the stop on the last visible stitched object only, and off removes the field', () => {
    const guide = { ...fillObject(core, 'guide', squarePath(60, 0, 5)), params: { mode: 'none' as const } };
    state().addObjects([guide]);
    const target = stopTarget(selectedObjects(state().project, ['wide', 'line', 'guide']))!;
    expect(target.id).toBe('line');
    setStopAfter(editor, target.id, true);
    expect(object('line').stopAfter).toBe(true);
    expect(object('wide')).not.toHaveProperty('stopAfter');
    setStopAfter(editor, 'line', false);
    expect(object('line')).not.toHaveProperty('stopAfter');
  });

  it('sets the trim choice on every object; automatic is the field’s absence', () => {
    setTrimAfter(editor, [object('wide'), object('line')], 'jump');
    expect([object('wide').trimAfter, object('line').trimAfter]).toEqual(['jump', 'jump']);
    setTrimAfter(editor, [object('wide'), object('line')], 'auto');
    expect(object('wide')).not.toHaveProperty('trimAfter');
  });
});

describe('the swatch row', () => {
  it('shows the shared colour of the selection, none when they differ, and the next colour without one', () => {
    expect(activeSwatch(state().project.palette, [object('wide')], null)).toBe('red');
    expect(activeSwatch(state().project.palette, [object('wide'), object('line')], null)).toBeNull();
    expect(activeSwatch(state().project.palette, [], 'blue')).toBe('blue');
    expect(activeSwatch(state().project.palette, [], 'gone')).toBe('red');
  });

  it('keeps colours in use, locked ones and the last one; a gradient’s second colour counts as used', () => {
    state().addColor({ id: 'spare', name: 'Farbe 2', hex: '#00ff00' });
    state().addColor({ id: 'kept', name: 'Kept', hex: '#00ffff', locked: true });
    expect([...removableColors(core, state().project)]).toEqual(['spare']);
    const gradient = { colorId: 'spare', position: 0.5, width: 0.6 };
    state().updateParams('wide', { ...(object('wide').params as FillParams), gradient });
    expect([...removableColors(core, state().project)]).toEqual([]);
  });
});
