import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { ShapeSpec, SymmetryAxis } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import type { DesignObject, Project } from '../../model/project';
import { propagateLinked } from './commit';
import type { EditorStore } from './editor-store';
import { TURN_FLAT, fillObject, squarePath, testEditor, testEnv } from './testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const AXIS: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 4, visible: true, locked: false };

const SHAPE: ShapeSpec = {
  kind: 'shape',
  shape: 'star',
  box: { x: -40, y: -40, w: 10, h: 10 },
  params: {},
  colorId: 'blue',
  stitch: { mode: 'running', stitchLenMm: 2.5 } as ShapeSpec['stitch'],
  name: 'Star',
};

let editor: EditorStore;

// A design with a plain fill, a fill mirrored into eight variants, a pouch
// with a motif inside and a star from the shape generator.
beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  const s = editor.getState();
  const project: Project = {
    ...s.project,
    objects: [
      fillObject(core, 'plain', squarePath(30, 30, 5)),
      fillObject(core, 'source', squarePath(5, 5, 4)),
      { ...fillObject(core, 'pouch', squarePath(-45, 10, 30)), params: TURN_FLAT },
      fillObject(core, 'motif', squarePath(-35, 20, 5)),
    ],
    symmetryAxes: { axis: AXIS },
  };
  s.loadProject(core.linkSymmetry(project, 'axis', ['source']));
  editor.getState().addShape(SHAPE);
  editor.getState().markSaved();
});

const state = () => editor.getState();
const object = (id: string) => state().project.objects.find((o) => o.id === id)!;
const generatorId = () => Object.keys(state().project.generators ?? {})[0]!;
const variants = () => state().project.objects.filter((o) => o.symmetry && o.id !== 'source');
const moved = (o: DesignObject, dx: number) => squarePath(o.path.subpaths[0]!.anchors[0]!.p.x + dx, o.path.subpaths[0]!.anchors[0]!.p.y, 4);

interface CommitCase {
  name: string;
  edit: () => void;
  /** What the commit must have done beyond the edit itself. */
  check: (before: Project, after: Project) => void;
  /** Objects the edit leaves alone, which must stay the very records they were. */
  untouched: string[];
}

const cases: CommitCase[] = [
  {
    name: 'move',
    edit: () => state().setObjectPath('plain', squarePath(31, 30, 5)),
    check: (_before, after) => expect(after.objects.find((o) => o.id === 'plain')!.path.subpaths[0]!.anchors[0]!.p.x).toBe(31),
    untouched: ['source', 'pouch', 'motif'],
  },
  {
    name: 'mode change',
    edit: () => state().updateParams('plain', core.defaultStitchParams('running')),
    check: (_before, after) => expect(after.objects.find((o) => o.id === 'plain')!.params.mode).toBe('running'),
    untouched: ['source', 'pouch', 'motif'],
  },
  {
    name: 'symmetry add',
    edit: () => state().linkSymmetry('axis', ['plain']),
    check: (before, after) => expect(after.objects.length).toBe(before.objects.length + 7),
    // Two of the new variants land inside the pouch and join its motif step.
    untouched: ['source', 'motif'],
  },
  {
    name: 'linked-copy edit',
    edit: () => state().setObjectPath('source', moved(object('source'), 2)),
    check: (before, after) => {
      // Every variant followed its source.
      const old = before.objects.filter((o) => o.symmetry);
      const now = after.objects.filter((o) => o.symmetry);
      expect(now.map((o) => o.id)).toEqual(old.map((o) => o.id));
      now.forEach((o, i) => expect(o.path).not.toEqual(old[i]!.path));
    },
    untouched: ['plain', 'pouch', 'motif'],
  },
  {
    name: 'in-the-hoop object edit',
    edit: () => state().setObjectPath('pouch', squarePath(-46, 10, 31)),
    check: (_before, after) => {
      // The motif inside the pouch is assigned to its motif step.
      const pouch = after.objects.find((o) => o.id === 'pouch')!;
      const motif = (pouch.params as unknown as { steps: { kind: string; objectIds?: string[] }[] }).steps.find((s) => s.kind === 'motif');
      expect(motif?.objectIds).toContain('motif');
    },
    untouched: ['plain', 'source', 'motif'],
  },
  {
    name: 'generator edit',
    edit: () => state().editGenerator(generatorId(), { box: { x: -40, y: -40, w: 14, h: 14 } }),
    check: (before, after) => {
      const id = generatorId();
      const old = before.objects.find((o) => o.genId === id)!;
      const now = after.objects.find((o) => o.genId === id)!;
      expect(now.id).toBe(old.id);
      expect(now.path).not.toEqual(old.path);
    },
    untouched: ['plain', 'source', 'pouch', 'motif'],
  },
];

describe('a commit', () => {
  it.each(cases)('$name: undo and redo give back the very records, untouched objects keep theirs', ({ edit, check, untouched }) => {
    const before = state().project;
    edit();
    const after = state().project;
    expect(after).not.toBe(before);
    check(before, after);
    for (const id of untouched) {
      expect(after.objects.find((o) => o.id === id), id).toBe(before.objects.find((o) => o.id === id));
    }
    expect(state().past.at(-1)).toBe(before);
    expect(state().future).toEqual([]);
    expect(state().isDirty()).toBe(true);

    state().undo();
    expect(state().project).toBe(before);
    expect(state().isDirty()).toBe(false);
    state().redo();
    expect(state().project).toBe(after);
    state().undo();
    expect(state().project).toBe(before);
  });

  it('propagates over the linked objects alone as over the whole design', () => {
    const env = testEnv(core);
    const before = state().project;
    const edits = [
      (p: Project) => ({ ...p, objects: p.objects.map((o) => (o.id === 'source' ? { ...o, path: moved(o, 3) } : o)) }),
      (p: Project) => ({ ...p, objects: p.objects.map((o) => (o === variants()[2] ? { ...o, path: moved(o, 1) } : o)) }),
      (p: Project) => ({ ...p, objects: p.objects.filter((o) => o !== variants()[0]) }),
    ];
    for (const edit of edits) {
      const next = edit(before);
      const whole = core.propagateSymmetry(before, next);
      const linked = propagateLinked(env, before, next);
      expect(linked).toEqual(whole);
      expect(linked.objects.find((o) => o.id === 'plain')).toBe(before.objects.find((o) => o.id === 'plain'));
    }
  });

  it('keeps the palette, hoop and every unchanged record of the project', () => {
    const before = state().project;
    state().setDesignName('Rose');
    const after = state().project;
    expect(after.objects).toBe(before.objects);
    expect(after.palette).toBe(before.palette);
    expect(after.hoop).toBe(before.hoop);
  });

  it('carries the angle of a turned object and puts changed colours first', () => {
    const turned = core.transformObject(object('plain'), [0, 1, -1, 0, 0, 0]);
    state().setObjectPath('plain', turned.path);
    expect(object('plain').rotationDeg).toBe(90);
    state().updateColor('blue', { hex: '#00aa00' });
    expect(state().project.recentColors).toEqual(['#00aa00']);
  });

  it('records an undo step for an unchanged candidate, and keeps at most a hundred', () => {
    const start = state().project;
    state().commit(start);
    expect(state().past.at(-1)).toBe(start);
    for (let i = 1; i <= 101; i++) state().setDesignName(`Design ${i}`);
    expect(state().past).toHaveLength(100);
    for (let i = 0; i < 100; i++) state().undo();
    expect(state().canUndo()).toBe(false);
    expect(state().project.designName).toBe('Design 1');
  });
});

describe('a refused commit', () => {
  function snapshot() {
    const { symmetryError: _key, ...rest } = state();
    return rest;
  }

  it.each([
    ['removing a linked variant through an edit list', () => state().applyObjectEdits({ remove: [variants()[0]!.id] }), 'symmetry.dissolveFirst'],
    ['a second symmetry axis', () => state().addSymmetryAxis('Second'), 'symmetry.singleAxis'],
    ['linking an object that is not there', () => state().linkSymmetry('axis', ['nothing']), 'symmetry.unsupported'],
  ])('%s leaves the store exactly as before and reports its key', (_name, edit, key) => {
    const before = snapshot();
    edit();
    expect(state().symmetryError).toBe(key);
    const after = snapshot();
    for (const field of Object.keys(before) as (keyof typeof before)[]) expect(after[field], field).toBe(before[field]);
  });

  it('more than 10,000 symmetric objects are refused with "symmetry.tooLarge"', () => {
    const before = state().project;
    const many = Array.from({ length: 1250 }, (_, i) => fillObject(core, `m${i}`, squarePath(i % 40, Math.floor(i / 40), 0.5)));
    state().addObjects(many);
    const withMany = state().project;
    state().linkSymmetry('axis', many.map((o) => o.id));
    expect(state().symmetryError).toBe('symmetry.tooLarge');
    expect(state().project).toBe(withMany);
    expect(state().past.at(-1)).toBe(before);
  });

  it('a failure that is no symmetry refusal throws and changes nothing', () => {
    const before = state();
    expect(() => state().setPositionCompensation({ strengthPct: 11 })).toThrow('position.error.settings');
    expect(state()).toBe(before);
  });

  it('a stitch-font letter that would be scaled is refused silently', () => {
    // Opened, not committed: the letter's pose is the font's, which this fixture does not carry.
    const glyph = { ...object('plain'), params: core.defaultStitchParams('manual'), stitchSource: { glyph: 'A' } };
    state().openProjectInNewTab({ ...state().project, objects: [glyph] });
    const before = state();
    state().commit({ ...before.project, objects: [{ ...before.project.objects[0]!, path: squarePath(0, 0, 9) }] });
    expect(state()).toBe(before);
  });
});

describe('objects drawn into a copy link as one of its variants', () => {
  const linkId = () => Object.keys(state().project.symmetryLinks ?? {})[0]!;
  const firstPoint = (o: DesignObject) => o.path.subpaths[0]!.anchors[0]!.p;

  it.each([
    ['the source itself', 0],
    ['a quarter turn', 1],
    ['a mirror', 5],
  ])('%s: the drawn object stands where it was drawn, its source mapped back, in one undo step', (_name, variant) => {
    const before = state().project;
    const members = before.objects.filter((o) => o.symmetry).length;
    state().addObjects([fillObject(core, 'drawn', squarePath(20, 8, 3))], linkId(), variant);
    const after = state().project;
    expect(after.objects.filter((o) => o.symmetry).length).toBe(members + 2 * AXIS.count);
    expect(object('drawn').symmetry).toMatchObject({ sourceId: 'drawn', variant: 0 });
    const drawnMember = after.objects.find((o) => o.symmetry?.sourceId === 'drawn' && o.symmetry.variant === variant)!;
    expect(firstPoint(drawnMember).x).toBeCloseTo(20, 9);
    expect(firstPoint(drawnMember).y).toBeCloseTo(8, 9);
    expect(state().selection).toEqual(['drawn']);
    state().undo();
    expect(state().project).toBe(before);
  });

  it('a variant the axis does not have is refused and changes nothing', () => {
    const before = state().project;
    state().addObjects([fillObject(core, 'drawn', squarePath(20, 8, 3))], linkId(), 2 * AXIS.count);
    expect(state().symmetryError).toBe('symmetry.unsupported');
    expect(state().project).toBe(before);
  });
});

describe('an in-the-hoop object whose path is set anew', () => {
  it('takes its envelope along while its parameters stay the same record, and is left alone when they change', () => {
    const path = squarePath(40, 40, 30);
    const params = core.defaultIthParams(path, 'envelope');
    state().addObjects([{ ...fillObject(core, 'env', path), params }]);
    const envelope = () => (object('env').params as { envelope: { start: { x: number }; end: { x: number } } }).envelope;
    const { start, end } = envelope();
    state().setObjectPath('env', squarePath(50, 40, 30));
    expect(envelope().start.x).toBeCloseTo(start.x + 10, 9);
    expect(envelope().end.x).toBeCloseTo(end.x + 10, 9);
    const moved = envelope();
    state().setObjectPath('env', squarePath(60, 40, 30), { stitchLenMm: 3 } as never);
    expect(envelope()).toEqual(moved);
  });
});
