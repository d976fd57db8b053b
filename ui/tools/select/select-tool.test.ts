import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { objectBoxes } from '../../view/canvas-geometry';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { EditorStore } from '../../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { type ViewStore, createViewStore } from '../../editor/view-store';
import { setLocale } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { type GestureStore, createGestureStore } from '../../view/gesture-store';
import type { ToolPointerInfo } from '../state-node';
import { gridSeams, layoutCells } from './hoop-layout';
import { answerRadialPick, radialPickLapsed } from './picks';
import { type SelectTool, createSelectTool } from './select-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

// Four canvas pixels to the millimetre.
const PX = 4;
let editor: EditorStore;
let view: ViewStore;
let gesture: GestureStore;
let tool: SelectTool;
const state = () => editor.getState();

interface Mods {
  readonly shift?: boolean;
  readonly alt?: boolean;
  readonly ctrl?: boolean;
  readonly on?: string;
  readonly handle?: string;
}

function at(x: number, y: number, mods: Mods = {}): ToolPointerInfo {
  return {
    point: { x, y },
    canvasPoint: { x: x * PX, y: y * PX },
    shiftKey: mods.shift ?? false,
    altKey: mods.alt ?? false,
    ctrlKey: mods.ctrl ?? false,
    objectId: mods.on ?? null,
    handle: mods.handle ?? null,
    pointerType: 'mouse',
    pressure: 0.5,
  };
}

function drag(from: [number, number], to: [number, number], mods: Mods = {}, release: Mods = mods) {
  tool.pointerDown(at(...from, mods));
  tool.pointerMove(at((from[0] + to[0]) / 2, (from[1] + to[1]) / 2, release));
  tool.pointerMove(at(...to, release));
  tool.pointerUp(at(...to, release));
}

const click = (x: number, y: number, mods: Mods = {}) => drag([x, y], [x, y], mods);
const box = (id: string) => objectBoxes(core, state().project.objects).get(id)!;
const grouped = (o: DesignObject, groupId: string): DesignObject => ({ ...o, groupId });

beforeEach(() => {
  const env = testEnv(core);
  ({ editor } = testEditor(env));
  state().addObjects([
    grouped(fillObject(core, 'a', squarePath(0, 0, 4)), 'g'),
    grouped(fillObject(core, 'b', squarePath(10, 0, 4)), 'g'),
    fillObject(core, 'c', squarePath(20, 20, 4)),
    { ...fillObject(core, 'locked', squarePath(30, 0, 4)), locked: true },
    { ...fillObject(core, 'hidden', squarePath(40, 0, 4)), visible: false },
  ]);
  state().setSelection([]);
  state().markSaved();
  view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  view.getState().setSnapEnabled(false);
  gesture = createGestureStore();
  tool = createSelectTool({
    core,
    editor,
    view,
    settings: env.settings,
    gesture,
    boxes: () => objectBoxes(core, state().project.objects),
    mmPerPixel: () => 1 / PX,
  });
});

describe('pressing objects', () => {
  it('picks a group whole, and a second press without moving picks the member alone', () => {
    click(1, 1, { on: 'a' });
    expect(state().selection).toEqual(['a', 'b']);
    tool.pointerDown(at(1, 1, { on: 'a' }));
    expect(tool.path()).toBe('select.translating');
    tool.pointerUp(at(1, 1, { on: 'a' }));
    expect(state().selection).toEqual(['a']);
    expect(tool.path()).toBe('select.idle');
  });

  it.each([
    ['Alt picks the member alone at once', [], { alt: true }, ['a'], 'select.translating'],
    ['Shift on a selected group member drops the whole group', ['a', 'b', 'c'], { shift: true }, ['c'], 'select.idle'],
    ['Ctrl on an unselected member adds its group', ['c'], { ctrl: true }, ['c', 'a', 'b'], 'select.idle'],
    ['a press inside the selection keeps it', ['a', 'b', 'c'], {}, ['a', 'b', 'c'], 'select.translating'],
  ] as const)('%s', (_name, before, mods, after, path) => {
    state().setSelection(before);
    tool.pointerDown(at(1, 1, { ...mods, on: 'a' }));
    expect(state().selection).toEqual(after);
    expect(tool.path()).toBe(path);
  });

  it('ignores locked and missing objects', () => {
    state().setSelection(['c']);
    tool.pointerDown(at(31, 1, { on: 'locked' }));
    tool.pointerDown(at(31, 1, { on: 'gone' }));
    expect(state().selection).toEqual(['c']);
    expect(tool.path()).toBe('select.idle');
  });
});

describe('band selection', () => {
  it('takes the visible unlocked objects it overlaps, widened to their groups', () => {
    drag([11, -1], [50, 30]);
    expect(state().selection).toEqual(['a', 'b', 'c']);
    expect(gesture.getState().band).toBeNull();
  });

  it('adds to the selection with Shift', () => {
    state().setSelection(['c']);
    drag([-1, -1], [2, 2], { shift: true });
    expect(state().selection).toEqual(['c', 'a', 'b']);
  });

  it.each([
    ['a band under 3 px clears the selection', {}, []],
    ['with Shift it keeps the selection', { shift: true }, ['c']],
  ] as const)('%s', (_name, mods, after) => {
    state().setSelection(['c']);
    drag([60, 60], [60.5, 60.5], mods);
    expect(state().selection).toEqual(after);
  });
});

describe('moving', () => {
  it('translates the selection by the drag in one undo step', () => {
    state().setSelection(['c']);
    drag([21, 21], [31, 21], { on: 'c' });
    expect(box('c').minX).toBeCloseTo(30, 6);
    expect(gesture.getState().transform).toBeNull();
    state().undo();
    expect(box('c').minX).toBeCloseTo(20, 6);
  });

  it('waits for 5 px of travel before anything moves', () => {
    state().setSelection(['c']);
    const before = state().project;
    drag([21, 21], [22, 21], { on: 'c' });
    expect(box('c').minX).toBeCloseTo(20, 6);
    expect(state().project).toBe(before);
  });

  it('copies when Alt is down at the release, even when pressed only after the drag began', () => {
    state().setSelection(['c']);
    drag([21, 21], [31, 21], { on: 'c' }, { alt: true });
    const objects = state().project.objects;
    expect(objects).toHaveLength(6);
    expect(box('c').minX).toBeCloseTo(20, 6);
    const copy = objects.find((o) => !['a', 'b', 'c', 'locked', 'hidden'].includes(o.id))!;
    expect(box(copy.id).minX).toBeCloseTo(30, 6);
  });

  it('shows the move as a preview and drops it on cancel without a commit', () => {
    state().setSelection(['c']);
    const before = state().project;
    tool.pointerDown(at(21, 21, { on: 'c' }));
    tool.pointerMove(at(25, 23, { alt: true }));
    expect(gesture.getState().transform).toEqual({ kind: 'move', dx: 4, dy: 2, alt: true });
    tool.cancel();
    expect(tool.path()).toBe('select.idle');
    expect(gesture.getState().transform).toBeNull();
    expect(state().project).toBe(before);
  });

  it('snaps the box centre to the hoop centre lines with the magnet on', () => {
    view.getState().setSnapEnabled(true);
    state().setSelection(['c']);
    // The centre (22, 22) dragged to (-0.3, 30) lands on x = 0.
    drag([22, 22], [-0.3, 30], { on: 'c' });
    expect(box('c').minX).toBeCloseTo(-2, 6);
    expect(box('c').minY).toBeCloseTo(28, 6);
  });

  it('carries a symmetry member’s move to its counterparts in the picture, not for an Alt copy', () => {
    const axis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 0, count: 2, visible: true, locked: false };
    state().loadProject({ ...state().project, objects: [fillObject(core, 'src', squarePath(10, 5, 4))], symmetryAxes: { axis } });
    state().linkSymmetry('axis', ['src']);
    state().setSelection(['src']);
    tool.pointerDown(at(12, 7, { on: 'src' }));
    tool.pointerMove(at(16, 7));
    const motions = gesture.getState().motions;
    expect(motions.size).toBe(3);
    // Mirrored across the vertical axis, the move to the right is a move to the left.
    const mirrored = [...motions.values()].filter((m) => m[4] === -4 && m[5] === 0);
    expect(mirrored.length).toBeGreaterThan(0);
    tool.pointerMove(at(16, 7, { alt: true }));
    expect(gesture.getState().motions.size).toBe(0);
    tool.cancel();
    expect(gesture.getState().motions.size).toBe(0);
  });

  it('keeps the selection within reach of the hoop', () => {
    state().setSelection(['c']);
    drag([21, 21], [2000, 21], { on: 'c' });
    expect(box('c').minX).toBeLessThan(300);
  });
});

describe('scaling and turning by the frame', () => {
  beforeEach(() => state().setSelection(['c']));

  // The 4 mm square at (20, 20) by its south-east handle at (24, 24).
  it.each([
    ['a corner keeps the aspect', [28, 26], {}, 7, 7, '7.0 × 7.0 mm'],
    ['Shift frees the aspect', [28, 26], { shift: true }, 8, 6, 'Free · 8.0 × 6.0 mm'],
    ['Alt scales about the centre', [28, 28], { alt: true }, 12, 12, 'From centre · 12.0 × 12.0 mm'],
  ] as const)('%s', (_name, [x, y], mods, width, height, hint) => {
    tool.pointerDown(at(24, 24, { handle: 'se' }));
    tool.pointerMove(at(x, y, mods));
    expect(gesture.getState().sizeHint?.text).toBe(hint);
    tool.pointerUp(at(x, y, mods));
    const b = box('c');
    expect([b.maxX - b.minX, b.maxY - b.minY]).toEqual([expect.closeTo(width, 6), expect.closeTo(height, 6)]);
  });

  it('refuses to scale objects read from a stitch file', () => {
    const stitched = { ...state().project.objects.find((o) => o.id === 'c')!, stitchSource: { format: 'dst' } };
    state().commit({ ...state().project, objects: state().project.objects.map((o) => (o.id === 'c' ? stitched : o)) });
    tool.pointerDown(at(24, 24, { handle: 'se' }));
    expect(tool.path()).toBe('select.idle');
  });

  it('turns about the box centre, in 15° steps with Shift', () => {
    // From straight right of the centre (22, 22) to about 40° below.
    tool.pointerDown(at(32, 22, { handle: 'rotate' }));
    tool.pointerMove(at(22 + 10 * Math.cos(0.7), 22 + 10 * Math.sin(0.7), { shift: true }));
    expect(gesture.getState().transform).toEqual({ kind: 'rotate', deg: 45, center: { x: 22, y: 22 } });
    expect(gesture.getState().sizeHint?.text).toBe('45°');
    tool.pointerUp(at(0, 0));
    const b = box('c');
    expect(b.maxX - b.minX).toBeCloseTo(4 * Math.SQRT2, 6);
  });
});

describe('pending picks', () => {
  it('answers a pattern motif pick with the pressed path and selects nothing', () => {
    const create = vi.fn();
    editor.setState({ createPatternGenerator: create });
    view.getState().setRotationQuarters(1);
    view.getState().setPendingPatternMotif(['c']);
    tool.pointerDown(at(1, 1, { on: 'a' }));
    tool.pointerUp(at(1, 1));
    expect(create).toHaveBeenCalledWith(['c'], 'a', 1);
    expect(view.getState().pendingPatternMotif).toBeNull();
    expect(state().selection).toEqual([]);
  });

  it('leaves a motif pick pending when a motif itself is pressed', () => {
    view.getState().setPendingPatternMotif(['c']);
    tool.pointerDown(at(21, 21, { on: 'c' }));
    expect(view.getState().pendingPatternMotif).toEqual(['c']);
    expect(state().selection).toEqual([]);
  });

  it('binds a fill guide to a fitting open line, and keeps the pick waiting with the reason for a closed one', () => {
    const line = { subpaths: [{ closed: false, anchors: [{ x: 18, y: 22 }, { x: 26, y: 22.5 }].map((p) => ({ p, hIn: null, hOut: null, smooth: false })) }] };
    state().addObjects([{ ...fillObject(core, 'line', line), params: { mode: 'running', stitchLenMm: 2.5 } } as unknown as DesignObject]);
    view.getState().setPendingFillGuide('c');
    tool.pointerDown(at(1, 1, { on: 'a' }));
    expect([view.getState().pendingFillGuide, view.getState().fillGuideError]).toEqual(['c', 'The guide must be an open line, not a closed shape.']);
    tool.pointerDown(at(22, 22, { on: 'line' }));
    expect(view.getState().pendingFillGuide).toBeNull();
    const fill = state().project.objects.find((o) => o.id === 'c')!;
    expect((fill.params as { guidePathId?: string }).guidePathId).toBe('line');
  });

  it('keeps a text path pick pending and says why when binding fails', () => {
    const said: string[] = [];
    tool.context = { ...tool.context, notify: (_kind, text) => said.push(text) };
    const failing = Object.assign(new Error('short'), { key: 'fonts.pathShort' });
    editor.setState({
      editGenerator: () => {
        throw failing;
      },
    });
    view.getState().setPendingPathBind('text-1');
    tool.pointerDown(at(21, 21, { on: 'c' }));
    expect(view.getState().pendingPathBind).toBe('text-1');
    expect(said).toEqual(['The text does not fit on the path at its original size. Choose a smaller supplied size or a longer path.']);
  });
});

describe('the background image', () => {
  const image = { dataUrl: 'data:image/png;base64,', xMm: -20, yMm: -10, widthMm: 40, heightMm: 20, opacity: 0.5, visible: true };
  const stored = () => state().project.image!;
  beforeEach(() => state().commit({ ...state().project, image }));

  it('moves when pressed on empty canvas, and is selected', () => {
    drag([0, 0], [5, 3]);
    expect(state().imageSelected).toBe(true);
    expect([stored().xMm, stored().yMm]).toEqual([-15, -7]);
  });

  it('leaves a locked image alone and bands instead', () => {
    state().commit({ ...state().project, image: { ...image, locked: true } });
    drag([15, 15], [25, 25]);
    expect(stored().xMm).toBe(-20);
    expect(state().selection).toEqual(['c']);
  });

  it.each([
    ['snaps to 15° steps', {}, 45],
    ['turns freely with Alt', { alt: true }, 40],
  ] as const)('turns by its handle: %s', (_name, mods, deg) => {
    state().selectImage();
    // From straight right of the centre (0, 0) to 40° below it.
    tool.pointerDown(at(10, 0, { handle: 'image:rotate' }));
    tool.pointerMove(at(10 * Math.cos((40 * Math.PI) / 180), 10 * Math.sin((40 * Math.PI) / 180), mods));
    tool.pointerUp(at(0, 0, mods));
    expect(stored().rotationDeg).toBeCloseTo(deg, 6);
  });

  it('scales by its east handle keeping the aspect, never below 5 mm', () => {
    state().selectImage();
    drag([20, 0], [40, 0], { handle: 'image:e' });
    expect([stored().xMm, stored().yMm, stored().widthMm, stored().heightMm]).toEqual([-20, -15, 60, 30]);
    drag([40, 0], [-19, 0], { handle: 'image:e' });
    expect([stored().widthMm, stored().heightMm]).toEqual([5, 5]);
  });
});

describe('the multi-hoop layout', () => {
  const grid = { enabled: true, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } } as const;

  // A 150 mm wide design in 100 mm hoops: two cells side by side, one seam.
  function wideDesign() {
    state().addObjects([fillObject(core, 'wide', squarePath(-75, -20, 40)), fillObject(core, 'far', squarePath(35, -20, 40))]);
    view.getState().setMultiHoop(grid);
    const seam = gridSeams(layoutCells(tool.context), 12).find((s) => s.axis === 'x')!;
    return seam;
  }

  it('shifts the grid by a dragged seam, carrying the registration marks on it, in one commit', () => {
    const seam = wideDesign();
    const mark = { ...core.registrationMark({ x: seam.at + 1, y: 30 }, 'red'), id: 'mark' };
    const away = { ...core.registrationMark({ x: seam.at + 10, y: 30 }, 'red'), id: 'away' };
    state().addObjects([mark, away]);
    const before = state().past.length;
    drag([seam.at, 0], [seam.at + 3, 40], { handle: 'seam:x' });
    expect(state().project.multiHoopOffsetMm).toEqual({ x: 3, y: 0 });
    expect(view.getState().multiHoop.offsetMm).toEqual({ x: 3, y: 0 });
    expect(box('mark').minX - objectBoxes(core, [mark]).get('mark')!.minX).toBeCloseTo(3, 6);
    expect(box('away').minX).toBeCloseTo(objectBoxes(core, [away]).get('away')!.minX, 6);
    expect(state().past.length).toBe(before + 1);
  });

  it('stops the seam where the grid would no longer cover the design', () => {
    const seam = wideDesign();
    drag([seam.at, 0], [seam.at + 500, 0], { handle: 'seam:x' });
    const x = state().project.multiHoopOffsetMm?.x ?? 0;
    expect(x).toBeGreaterThan(0);
    expect(x).toBeLessThan(100);
  });

  it('moves a free hoop by its border', () => {
    state().commit({ ...state().project, manualHoops: [{ x: -100, y: -50, w: 100, h: 100 }, { x: 0, y: -50, w: 100, h: 100 }] });
    view.getState().setMultiHoop({ ...grid, mode: 'manual' });
    drag([0, 0], [3, 4], { handle: 'hoop:1' });
    expect(state().project.manualHoops![1]).toEqual({ x: 3, y: -46, w: 100, h: 100 });
  });
});

describe('registration marks near a seam', () => {
  it('snap to the seam with the magnet on and show a guide along it', () => {
    state().addObjects([fillObject(core, 'wide', squarePath(-75, -20, 40)), fillObject(core, 'far', squarePath(35, -20, 40))]);
    view.getState().setMultiHoop({ enabled: true, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } });
    view.getState().setSnapEnabled(true);
    const seam = gridSeams(layoutCells(tool.context), 12).find((s) => s.axis === 'x')!;
    state().addObjects([{ ...core.registrationMark({ x: seam.at + 20, y: 30 }, 'red'), id: 'mark' }]);
    state().setSelection(['mark']);
    tool.pointerDown(at(seam.at + 20, 30, { on: 'mark' }));
    tool.pointerMove(at(seam.at + 1.5, 30));
    expect(gesture.getState().guides).toHaveLength(1);
    tool.pointerUp(at(seam.at + 1.5, 30));
    const b = box('mark');
    expect((b.minX + b.maxX) / 2).toBeCloseTo(seam.at, 6);
  });
});

describe('the radial pivot pick', () => {
  it('makes a radial pattern of the motifs about the pressed point and ends', () => {
    const create = vi.fn();
    editor.setState({ createRadialPattern: create });
    view.getState().setPendingRadialPick({ ids: ['c'] });
    expect(answerRadialPick(tool.context, { x: 5, y: -3 })).toBe(true);
    expect(create).toHaveBeenCalledWith(['c'], { x: 5, y: -3 });
    expect(view.getState().pendingRadialPick).toBeNull();
    expect(answerRadialPick(tool.context, { x: 0, y: 0 })).toBe(false);
  });

  it("moves the pivot of the radial pattern the properties' pick names, keeping its other settings", () => {
    const edit = vi.fn();
    const project = { ...state().project, generators: { g1: { radial: { count: 6, pivot: { x: 0, y: 0 } } } } };
    editor.setState({ editGenerator: edit, project });
    view.getState().setPendingRadialPick({ genId: 'g1' });
    expect(answerRadialPick(tool.context, { x: 4, y: 2 })).toBe(true);
    expect(edit).toHaveBeenCalledWith('g1', { radial: { count: 6, pivot: { x: 4, y: 2 } } });
    expect(view.getState().pendingRadialPick).toBeNull();
  });

  it.each([
    ['the motifs still selected with the select tool', () => state().setSelection(['c']), false],
    ['a motif left the selection', () => state().setSelection([]), true],
    ['another tool', () => (state().setSelection(['c']), state().setTool('pen')), true],
  ] as const)('lapses or not: %s', (_name, change, lapsed) => {
    view.getState().setPendingRadialPick({ ids: ['c'] });
    change();
    expect(radialPickLapsed(tool.context)).toBe(lapsed);
  });
});
