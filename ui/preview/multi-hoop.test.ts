// Multi-hoop layout through the WebAssembly core: the same cells, pieces and
// frames as the native tests of core, and the compile driver stitching frame
// 2 with a stop after its registration marks.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { MemoryStorage, stubPage } from '../host/testing';
import type { DesignObject } from '../model/project';
import { createViewStore } from '../editor/view-store';
import type { MultiHoopView } from '../model/multi-hoop';
import { testEditor, testEnv } from '../editor/store/testing';
import { startCompileDriver } from './compile-driver';
import { frameProject, multiHoopFrames } from './multi-hoop-frames';
import { createPlanStore } from './plan-store';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  core.useUuidSource('sequence');
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const GRID: MultiHoopView = { enabled: true, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: false, offsetMm: { x: 0, y: 0 } };
const fill = (id: string, x: number, y: number, w: number, h: number): DesignObject => ({
  id,
  name: id,
  path: { subpaths: [{ closed: true, anchors: [[x, y], [x + w, y], [x + w, y + h], [x, y + h]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
  colorId: 'red',
  params: { mode: 'fill', angleDeg: 0, spacingMm: 0.4, maxStitchLenMm: 4, pullCompMm: 0, underlay: 'none' } as DesignObject['params'],
  visible: true,
  locked: false,
});
const HOOP = { name: '130 x 180', widthMm: 130, heightMm: 180 };

describe('multi-hoop layout in core', () => {
  it('lays the grid over the design and clamps the seam to the slack', () => {
    const design = [fill('wide', -125, -60, 250, 120)];
    const cells = core.multiHoopCells(design, HOOP, [], GRID);
    expect(cells.map((c) => [c.x, c.y, c.col, c.row])).toEqual([[-183, -90, 0, 0], [-65, -90, 1, 0], [53, -90, 2, 0]]);
    expect(core.multiHoopCells(design, HOOP, [], { ...GRID, offsetMm: { x: 100, y: -100 } })[0]).toMatchObject({ x: -125, y: -120 });
    expect(core.multiHoopCells(design, HOOP, [], { ...GRID, enabled: false })).toEqual([]);
    expect(core.multiHoopCells([fill('small', 0, 0, 130, 20)], HOOP, [], GRID)).toHaveLength(1);
  });

  it('clips an object crossing the seam into two pieces overlapping by the stitch overlap', () => {
    const cells = [
      { x: 0, y: 0, w: 100, h: 100, col: 0, row: 0 },
      { x: 88, y: 0, w: 100, h: 100, col: 1, row: 0 },
    ];
    const frames = core.splitIntoHoops([fill('across', 90, 10, 20, 10)], cells, 12, 4, false, false);
    const xs = (o: DesignObject) => o.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p.x));
    // The booleans work on an integer lattice: the cut lies within 0.01 mm of the clip box.
    expect(Math.abs(Math.max(...xs(frames[0]!.objects[0]!)) - 96)).toBeLessThan(0.01);
    expect(Math.abs(Math.min(...xs(frames[1]!.objects[0]!)) - 92)).toBeLessThan(0.01);
    expect(core.splitIntoHoops([fill('across', 90, 10, 20, 10)], cells, 12, 4, true, false)[0]!.cell.col).toBe(1);
    const moved = core.frameToHoop([fill('a', 10, 10, 10, 10)], cells[0]!);
    expect(moved[0]!.path.subpaths[0]!.anchors[0]!.p).toEqual({ x: -40, y: -40 });
    expect(core.registrationMark({ x: 94, y: 50 }, 'red')).toMatchObject({ name: 'Passmarke', registration: true, params: { mode: 'running', stitchLenMm: 2 } });
  });
});

describe('frames in the preview', () => {
  it('compiles frame 2 centred on its cell with a stop after its registration marks', () => {
    vi.useFakeTimers();
    stubPage({ storage: new MemoryStorage() });
    const { editor } = testEditor(testEnv(core));
    const view = createViewStore(() => GRID);
    const plans = createPlanStore();
    const mark = core.registrationMark({ x: 0, y: 0 }, 'red');
    const objects = [fill('left', -120, -20, 100, 40), { ...mark, colorId: 'blue' }, fill('right', 20, -20, 100, 40)];
    editor.getState().commit({ ...editor.getState().project, hoop: HOOP, objects });
    const stop = startCompileDriver({
      editor,
      view,
      plans,
      road: { designLoad: (o, h) => core.designLoad(o, h), compileOnPage: (p, o, s) => core.compileProjectPlan(p, o, s), submit: () => { throw new Error('no worker in this test'); } },
      snapshot: () => ({ maxSatinStitchMm: 7, runningDynamicStrength: 0, trimThresholdMm: 2, tieStitchMm: 0.5, machineSpeedSpm: 800 }),
      frames: multiHoopFrames(core),
      frameProject: frameProject(core),
    });
    plans.getState().arm();
    vi.advanceTimersByTime(300);
    const { frames } = plans.getState();
    expect(frames).toHaveLength(2);
    expect(plans.getState().plan!.stats.stops).toBe(0);
    const first = plans.getState().plan;
    plans.getState().setFrameIdx(editor.getState().activeTabId, 1);
    vi.advanceTimersByTime(300);
    const second = plans.getState().plan!;
    expect(second.stats.stops).toBe(1);
    const stopAt = second.stitches.findIndex((c) => c.cmd === 'stop');
    // Before the stop only the registration mark is sewn.
    const before = second.stitches.slice(0, stopAt).filter((c) => c.cmd === 'stitch');
    expect(before.length).toBeGreaterThan(0);
    const centre = frames[1]!.cell.x + frames[1]!.cell.w / 2;
    // The 6 mm cross at x = 0, seen from the second cell's centre.
    for (const c of before) expect(Math.abs(c.x + centre)).toBeLessThanOrEqual(3 + 1e-9);
    plans.getState().setFrameIdx(editor.getState().activeTabId, 0);
    expect(plans.getState().plan).toBe(first);
    stop();
  });
});
