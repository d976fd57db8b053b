import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { SymmetryAxis } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import type { DesignObject, Project } from '../../model/project';
import type { EditorStore } from '../store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const AXIS: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 1, visible: true, locked: false };

let editor: EditorStore;
const state = () => editor.getState();
const ids = () => state().project.objects.map((o) => o.id);
const object = (id: string) => state().project.objects.find((o) => o.id === id)!;
const firstCorner = (o: DesignObject) => o.path.subpaths[0]!.anchors[0]!.p;
const running = (id: string, x: number, y: number, size = 4): DesignObject => ({
  ...fillObject(core, id, squarePath(x, y, size)),
  params: core.defaultStitchParams('running'),
});

beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  state().addObjects([fillObject(core, 'a', squarePath(0, 0, 4)), fillObject(core, 'b', squarePath(10, 0, 4), 'blue')]);
  state().markSaved();
});

describe('the object clipboard', () => {
  it('copies without an undo step and pastes the copies at the end, selected, in one', () => {
    state().setSelection(['b', 'a']);
    const before = state().project;
    state().copySelection();
    expect(state().project).toBe(before);
    expect(state().clipboard!.objects.map((o) => o.id)).toEqual(['a', 'b']);
    expect(state().clipboard!.colors.map((c) => c.id)).toEqual(['red', 'blue']);
    state().pasteClipboard();
    expect(ids()).toEqual(['a', 'b', 'id-2', 'id-3']);
    expect(state().selection).toEqual(['id-2', 'id-3']);
    expect(object('id-2').path).toEqual(object('a').path);
    // The same colours: nothing added to the palette.
    expect(state().project.palette).toBe(before.palette);
    state().undo();
    expect(state().project).toBe(before);
  });

  it('matches colours of another tab by identity and appends those it lacks, unlocked', () => {
    state().updateColor('blue', { locked: true } as never);
    state().setSelection(['a', 'b']);
    state().copySelection();
    state().newTab();
    state().loadProject({ ...state().project, palette: [{ id: 'rot', name: 'Rot', hex: '#CC2222' }] });
    state().pasteClipboard();
    const palette = state().project.palette;
    expect(palette.map((c) => c.hex.toLowerCase())).toEqual(['#cc2222', '#2222cc']);
    expect(palette[1]!.locked).toBeUndefined();
    expect(state().project.objects.map((o) => o.colorId)).toEqual(['rot', palette[1]!.id]);
  });

  it('cutting copies and removes; cutting one member of a link is refused', () => {
    state().loadProject(core.linkSymmetry({ ...state().project, symmetryAxes: { axis: AXIS } }, 'axis', ['b']));
    const mirror = state().project.objects.find((o) => o.symmetry && o.id !== 'b')!.id;
    state().setSelection([mirror]);
    const before = state().project;
    state().cutSelection();
    expect(state().symmetryError).toBe('symmetry.dissolveFirst');
    expect(state().project).toBe(before);
    state().setSelection(['a']);
    state().cutSelection();
    expect(ids()).not.toContain('a');
    expect(state().clipboard!.objects[0]!.id).toBe('a');
  });

  it('pasting a whole link in place links the copies to the same axis; a moved duplicate stands alone', () => {
    state().loadProject(core.linkSymmetry({ ...state().project, symmetryAxes: { axis: AXIS } }, 'axis', ['b']));
    const members = state().project.objects.filter((o) => o.symmetry).map((o) => o.id);
    state().setSelection(members);
    state().copySelection();
    state().pasteClipboard();
    const links = (p: Project) => Object.values(p.symmetryLinks ?? {}) as { axisId: string; sourceIds: string[] }[];
    expect(links(state().project).map((l) => l.axisId)).toEqual(['axis', 'axis']);
    const pasted = state().selection.map(object);
    expect(pasted.every((o) => o.symmetry && o.symmetry.linkId !== object('b').symmetry!.linkId)).toBe(true);
    state().undo();
    state().setSelection(members);
    state().duplicateSelectionAt(10, 0);
    expect(links(state().project).length).toBe(1);
    expect(state().selection.map(object).some((o) => o.symmetry)).toBe(false);
  });
});

describe('the style clipboard', () => {
  it('gives the selected unlocked objects the copied parameters and colour', () => {
    state().addObjects([{ ...running('c', 20, 0), locked: true }, running('d', 30, 0)]);
    state().setSelection(['d']);
    state().copyStyle();
    state().setSelection(['a', 'c']);
    state().pasteStyle();
    expect(object('a').params).toEqual(object('d').params);
    expect(object('c').params.mode).toBe('running');
    expect(object('c').locked).toBe(true);
    const after = state();
    state().pasteStyle();
    expect(state()).toBe(after);
  });
});

describe('duplicates', () => {
  it('puts each copy after what it copies, a wholly copied group as a new group', () => {
    state().addObjects([fillObject(core, 'c', squarePath(20, 0, 4))]);
    state().setSelection(['a', 'b']);
    state().groupSelection();
    const group = object('a').groupId!;
    state().setSelection(['a', 'b', 'c']);
    state().duplicateSelection();
    const [a, b, ca, cb, c, cc] = state().project.objects;
    expect([a!.id, b!.id, c!.id]).toEqual(['a', 'b', 'c']);
    expect(ca!.groupId).toBe(cb!.groupId);
    expect(ca!.groupId).not.toBe(group);
    expect(cc!.path).toEqual(c!.path);
    expect(state().selection).toEqual([ca!.id, cb!.id, cc!.id]);
    // A part of the group copied stays in the group.
    state().setSelection(['a']);
    state().duplicateSelection();
    expect(state().selection.map(object)[0]!.groupId).toBe(group);
  });

  it('fills the hoop with a grid of copies, the selection itself in the first cell', () => {
    state().addObjects([running('m', 0, 0, 20)]);
    state().setSelection(['m']);
    state().duplicateSelectionGrid({ count: 5, spacingMm: 2 });
    // Three columns of two rows, centred: the grid is 64 × 42 mm.
    expect(firstCorner(object('m'))).toEqual({ x: -32, y: -21 });
    const copies = state().selection.slice(1).map((id) => firstCorner(object(id)));
    expect(copies).toEqual([{ x: -10, y: -21 }, { x: 12, y: -21 }, { x: -32, y: 1 }, { x: -10, y: 1 }]);
    expect(state().past.length).toBe(3);
  });

  it('lays rows and columns out in the view: turned a quarter, columns run down', () => {
    state().setSelection(['a']);
    state().duplicateSelectionLinear({ countX: 3, countY: 1, gapX: 1, gapY: 0 }, 1);
    expect(ids()).toEqual(['a', 'id-2', 'id-3', 'b']);
    expect(state().selection).toEqual(['a', 'id-2', 'id-3']);
    expect([firstCorner(object('id-2')), firstCorner(object('id-3'))]).toEqual([{ x: 0, y: 5 }, { x: 0, y: 10 }]);
  });

  const grid = () => state().duplicateSelectionGrid({ count: 3, spacingMm: 0 });
  const linear = (countX: number, countY: number, gapX = 0) => () =>
    state().duplicateSelectionLinear({ countX, countY, gapX, gapY: 0 }, 0);
  it.each<[string, () => void, () => void]>([
    ['a grid for nothing selected', () => state().setSelection([]), grid],
    ['a grid that does not fit the hoop', () => state().addObjects([running('huge', 0, 0, 120)]), grid],
    ['more than 500 positions', () => state().setSelection(['a']), linear(3, 200)],
    ['one position', () => state().setSelection(['a']), linear(1, 1)],
    ['a gap beyond 1000 mm', () => state().setSelection(['a']), linear(2, 1, 1001)],
    ['rows of nothing selected', () => state().setSelection([]), linear(2, 1)],
  ])('%s does nothing', (_name, arrange, edit) => {
    arrange();
    const before = state();
    edit();
    expect(state()).toBe(before);
  });

  it('refuses a grid that would tear a link', () => {
    state().loadProject(core.linkSymmetry({ ...state().project, symmetryAxes: { axis: AXIS } }, 'axis', ['b']));
    state().setSelection(['b']);
    state().duplicateSelectionGrid({ count: 2, spacingMm: 0 });
    expect(state().symmetryError).toBe('symmetry.dissolveFirst');
  });
});
