import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { SymmetryAxis } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { createViewStore, symmetryDrawingMode } from '../editor/view-store';
import { MemoryStorage, stubPage } from '../host/testing';
import { AxisHandle, startAxisGesture } from '../canvas/symmetry/axis-gesture';
import {
  KeepAxisSelected,
  deleteAxis,
  followAxes,
  holdRegion,
  selectAxis,
  setDrawingMode,
  switchDrawingMode,
  tapRegion,
  toggleDrawing,
} from './symmetry-view';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => vi.unstubAllGlobals());

const axisOf = (count: number, extra: Partial<SymmetryAxis> = {}): SymmetryAxis => ({
  id: 'axis',
  name: 'Axis',
  center: { x: 0, y: 0 },
  angleDeg: 0,
  count,
  visible: true,
  locked: false,
  ...extra,
});

function setup(axis: SymmetryAxis | null = axisOf(4)) {
  stubPage({ storage: new MemoryStorage({}) });
  const { editor } = testEditor(testEnv(core));
  const view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  const objects = [fillObject(core, 'a', squarePath(20, 20, 10))];
  editor.getState().loadProject({ ...editor.getState().project, objects, symmetryAxes: axis ? { [axis.id]: axis } : {} });
  const tab = editor.getState().activeTabId;
  const deps = { core, editor, view, boxes: () => new Map([['a', { minX: 20, minY: 20, maxX: 30, maxY: 30 }]]) };
  return { editor, view, tab, deps, sym: () => view.getState().symmetryByTab[tab] };
}

describe('the drawing mode of a tab', () => {
  it('does nothing without an axis or for another tab', () => {
    const { deps, tab, sym } = setup(null);
    setDrawingMode(deps, tab, 'copies');
    expect(sym()).toBeUndefined();
    const other = setup();
    setDrawingMode(other.deps, 'some-other-tab', 'copies');
    expect(other.view.getState().symmetryByTab['some-other-tab']).toBeUndefined();
  });

  it('walks off, copies and joined by tap and hold, remembering the last mode', () => {
    const { deps, tab, sym } = setup();
    const modes: string[] = [];
    const steps = [
      () => toggleDrawing(deps, tab),
      () => switchDrawingMode(deps, tab),
      () => toggleDrawing(deps, tab),
      () => toggleDrawing(deps, tab),
      () => toggleDrawing(deps, tab),
      () => switchDrawingMode(deps, tab),
    ];
    for (const step of steps) {
      step();
      modes.push(`${symmetryDrawingMode(sym())}/${sym()?.lastDrawingMode}`);
    }
    expect(modes).toEqual(['copies/copies', 'joined/joined', 'off/joined', 'joined/joined', 'off/joined', 'copies/copies']);
  });

  it('starts a connected shape in the region up and right of the centre on the screen', () => {
    const { deps, tab, sym, view } = setup(axisOf(4));
    setDrawingMode(deps, tab, 'joined');
    const upright = core.symmetrySector(axisOf(4), { x: 1, y: 0.7 });
    expect(sym()).toMatchObject({ joined: true, enabled: false, sector: upright, regionAxisCount: 4, regionLocked: false });
    // A turned view looks at another region from the same place on the screen.
    setDrawingMode(deps, tab, 'off');
    view.getState().setSymmetryView(tab, { sector: undefined });
    view.getState().setRotationQuarters(1);
    setDrawingMode(deps, tab, 'joined');
    expect(sym()!.sector).toBe(core.symmetrySector(axisOf(4), { x: -0.7, y: 1 }));
  });

  it('keeps a chosen, locked region while the axis count stays, and resets it when the count changed', () => {
    const { deps, tab, sym, view, editor } = setup(axisOf(4));
    setDrawingMode(deps, tab, 'joined');
    view.getState().setSymmetryView(tab, { sector: 5, regionLocked: true });
    setDrawingMode(deps, tab, 'copies');
    setDrawingMode(deps, tab, 'joined');
    expect(sym()).toMatchObject({ sector: 5, regionLocked: true });
    editor.getState().loadProject({ ...editor.getState().project, symmetryAxes: { axis: axisOf(3) } });
    setDrawingMode(deps, tab, 'joined');
    expect(sym()).toMatchObject({ sector: core.symmetrySector(axisOf(3), { x: 1, y: 0.7 }), regionAxisCount: 3, regionLocked: false });
  });

  it('keeps the axis selected only when asked', () => {
    const { deps, tab, sym } = setup();
    selectAxis(deps, 'axis');
    setDrawingMode(deps, tab, 'copies', KeepAxisSelected.Yes);
    expect(sym()!.selected).toBe(true);
    setDrawingMode(deps, tab, 'joined');
    expect(sym()!.selected).toBe(false);
  });
});

describe('the axis itself', () => {
  it('selecting it clears the object selection and takes the select tool', () => {
    const { deps, editor, sym } = setup();
    editor.getState().setSelection(['a']);
    editor.getState().setTool('node');
    selectAxis(deps, 'axis');
    expect(editor.getState().selection).toEqual([]);
    expect(editor.getState().activeTool).toBe('select');
    expect(sym()).toMatchObject({ axisId: 'axis', selected: true });
  });

  it('deleting it resets the view, and a tab whose axis went away follows the project', () => {
    const { deps, tab, sym, editor, view } = setup();
    setDrawingMode(deps, tab, 'copies');
    view.getState().setSymmetryAxisDraft({ tabId: tab, axis: axisOf(4) });
    deleteAxis(deps, 'axis');
    expect(sym()).toMatchObject({ axisId: null, selected: false, enabled: false, joined: false });
    expect(view.getState().symmetryAxisDraft).toBeNull();

    view.getState().setSymmetryView(tab, { axisId: 'gone', enabled: true });
    editor.getState().loadProject({ ...editor.getState().project, symmetryAxes: { other: axisOf(2, { id: 'other' }) } });
    followAxes(view, tab, editor.getState().project);
    expect(sym()).toMatchObject({ axisId: 'other', enabled: true });
    editor.getState().loadProject({ ...editor.getState().project, symmetryAxes: {} });
    followAxes(view, tab, editor.getState().project);
    expect(sym()).toMatchObject({ axisId: null, enabled: false });
  });
});

describe('dragging the axis', () => {
  const axisNow = (editor: ReturnType<typeof setup>['editor']) => editor.getState().project.symmetryAxes!.axis as SymmetryAxis;
  const input = (x: number, y: number, mods: { shiftKey?: boolean; altKey?: boolean } = {}) => ({
    point: { x, y },
    shiftKey: false,
    altKey: false,
    snapRadiusMm: 2,
    ...mods,
  });

  it('moves the centre by the pointer travel, snapping to an object centre unless Alt is held', () => {
    const { deps, editor, view, tab } = setup(axisOf(4, { center: { x: 10, y: 10 } }));
    const drag = startAxisGesture(deps, 'axis', AxisHandle.Centre, { x: 10, y: 10 })!;
    expect(drag.move(input(14, 12))).toBeNull();
    expect(view.getState().symmetryAxisDraft).toMatchObject({ tabId: tab, axis: { center: { x: 14, y: 12 } } });
    expect(drag.move(input(24, 26, { altKey: true }))).toBeNull();
    expect(drag.move(input(24, 26))).toEqual({ x: 25, y: 25 });
    expect(axisNow(editor).center).toEqual({ x: 10, y: 10 });
    const undoDepth = editor.getState().past.length;
    drag.release();
    expect(axisNow(editor).center).toEqual({ x: 25, y: 25 });
    expect(editor.getState().past.length).toBe(undoDepth + 1);
    expect(view.getState().symmetryAxisDraft).toBeNull();
  });

  it('turns by the pointer angle about the centre, in steps of 22.5° with Shift', () => {
    const cases: [number, boolean, number][] = [
      [14, true, 22.5],
      [14, false, 24],
      [-20, false, 350],
    ];
    for (const [turn, shiftKey, expected] of cases) {
      const { deps, editor } = setup(axisOf(4, { angleDeg: 10 }));
      const drag = startAxisGesture(deps, 'axis', AxisHandle.Angle, { x: 10, y: 0 })!;
      const a = (turn * Math.PI) / 180;
      drag.move(input(10 * Math.cos(a), 10 * Math.sin(a), { shiftKey }));
      drag.release();
      expect(axisNow(editor).angleDeg).toBeCloseTo(expected, 9);
    }
  });

  it('leaves no trace when cancelled, and a locked axis is selected but never moves', () => {
    const { deps, editor, view, sym } = setup();
    const undoDepth = editor.getState().past.length;
    const drag = startAxisGesture(deps, 'axis', AxisHandle.Centre, { x: 0, y: 0 })!;
    drag.move(input(5, 5));
    drag.cancel();
    drag.release();
    expect(axisNow(editor).center).toEqual({ x: 0, y: 0 });
    expect(editor.getState().past.length).toBe(undoDepth);
    expect(view.getState().symmetryAxisDraft).toBeNull();

    const locked = setup(axisOf(4, { locked: true }));
    expect(startAxisGesture(locked.deps, 'axis', AxisHandle.Centre, { x: 0, y: 0 })).toBeNull();
    expect(locked.sym()).toMatchObject({ axisId: 'axis', selected: true });
    expect(sym()?.selected).toBe(true);
  });
});

describe('the region buttons of a connected shape', () => {
  // Count 2: four regions, 0 to 3; each step is a tap or hold on a region and the region setting after it.
  it.each([
    ['a tap on another region chooses it, unlocked', [['tap', 2]], { sector: 2, regionLocked: false }],
    ['a tap on the active region locks it', [['tap', 2], ['tap', 2]], { sector: 2, regionLocked: true }],
    ['a locked region keeps its place against taps elsewhere', [['tap', 2], ['tap', 2], ['tap', 0]], { sector: 2, regionLocked: true }],
    ['holding the locked region unlocks it', [['tap', 2], ['tap', 2], ['hold', 2]], { sector: 2, regionLocked: false }],
    ['holding another region does nothing', [['tap', 2], ['tap', 2], ['hold', 1]], { sector: 2, regionLocked: true }],
    ['holding an unlocked region does nothing', [['hold', 1]], { sector: 1, regionLocked: false }],
  ] as const)('%s', (_name, steps, expected) => {
    const { deps, tab, sym, view } = setup(axisOf(2));
    setDrawingMode(deps, tab, 'joined');
    view.getState().setSymmetryView(tab, { sector: 1 });
    for (const [kind, sector] of steps) (kind === 'tap' ? tapRegion : holdRegion)(view, tab, sector);
    expect(sym()).toMatchObject(expected);
  });

  it('waits for a running canvas gesture before changing the region, and does nothing while not joined', () => {
    const { deps, tab, sym, view } = setup(axisOf(2));
    setDrawingMode(deps, tab, 'joined');
    view.getState().setSymmetryView(tab, { sector: 1 });
    view.getState().setCanvasBusy(true);
    tapRegion(view, tab, 3);
    expect(sym()!.sector).toBe(1);
    view.getState().setCanvasBusy(false);
    setDrawingMode(deps, tab, 'copies');
    tapRegion(view, tab, 3);
    expect(sym()!.sector).toBe(1);
  });
});
