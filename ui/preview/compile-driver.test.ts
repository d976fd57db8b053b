import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { MemoryStorage, stubPage } from '../host/testing';
import type { DesignObject } from '../model/project';
import type { SettingsSnapshot, StitchPlan } from '../model/plan';
import { createViewStore, type ViewStore } from '../editor/view-store';
import type { EditorStore } from '../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { type CompileJob, type CompileRoad, startCompileDriver } from './compile-driver';
import { createPlanStore, type PlanStore } from './plan-store';
import { HiddenObjects, estimateWorkload, isComplexDesign, isHeavyDesign, needsWorker } from './workload';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const SNAPSHOT: SettingsSnapshot = { maxSatinStitchMm: 7, runningDynamicStrength: 0, trimThresholdMm: 2, tieStitchMm: 0.5, machineSpeedSpm: 800 };

function runningLine(id: string, anchors: number, y = 0): DesignObject {
  const points = Array.from({ length: anchors }, (_, k) => ({ p: { x: k * 0.5, y }, hIn: null, hOut: null, smooth: false }));
  return { id, name: id, path: { subpaths: [{ closed: false, anchors: points }] }, colorId: 'red', params: core.defaultStitchParams('running'), visible: true, locked: false };
}

/** A road that counts its compiles and holds worker jobs until the test lets them answer. */
function countingRoad() {
  const jobs: { resolve(): void; released: boolean }[] = [];
  const road: CompileRoad & { page: number; worker: number } = {
    page: 0,
    worker: 0,
    designLoad: (objects, hidden) => core.designLoad(objects, hidden),
    compileOnPage(project, options, snapshot) {
      road.page += 1;
      return core.compileProjectPlan(project, options, snapshot);
    },
    submit(_kind, _key, project, options, snapshot): CompileJob {
      road.worker += 1;
      const entry = { released: false, resolve: () => undefined as void };
      const promise = new Promise<StitchPlan>((resolve, reject) => {
        // A worker's answer may arrive after its release: the driver must drop it itself.
        entry.resolve = () => resolve(core.compileProjectPlan(project, options, snapshot));
        void reject;
      });
      jobs.push(entry);
      return { promise, release: () => (entry.released = true) };
    },
  };
  return { road, jobs };
}

let editor: EditorStore;
let view: ViewStore;
let plans: PlanStore;
beforeEach(() => {
  vi.useFakeTimers();
  stubPage({ storage: new MemoryStorage() });
  ({ editor } = testEditor(testEnv(core)));
  view = createViewStore();
  plans = createPlanStore();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const setObjects = (objects: DesignObject[]) => editor.getState().commit({ ...editor.getState().project, objects });

describe('the heavy design rule, as core answers it on the page', () => {
  it('sends worker modes, big workloads and many objects or anchors to the worker', () => {
    const light = Array.from({ length: 11 }, (_, k) => runningLine(`r${k}`, 54, k));
    expect(light.reduce((n, o) => n + o.path.subpaths[0]!.anchors.length, 0)).toBe(594);
    expect([isHeavyDesign(core, light), isComplexDesign(core, light)]).toEqual([false, false]);
    const twelve = [...light, runningLine('r12', 2, 20)];
    expect([isHeavyDesign(core, twelve), isComplexDesign(core, twelve), needsWorker(core, twelve)]).toEqual([true, true, false]);
    const quilt = { ...runningLine('q', 2), params: { ...core.defaultStitchParams('quilt') } } as DesignObject;
    expect([needsWorker(core, [quilt]), isHeavyDesign(core, [quilt])]).toEqual([true, true]);
    const hidden = [{ ...quilt, visible: false }];
    expect([isHeavyDesign(core, hidden), isHeavyDesign(core, hidden, HiddenObjects.Include)]).toEqual([false, true]);
    // A 100 mm square fill: rows 0.4 mm apart of 4 mm stitches, with underlay.
    const fill = fillObject(core, 'f', squarePath(0, 0, 100));
    const load = estimateWorkload(core, [fill]);
    expect(load.stitches).toBeGreaterThan(8000);
    expect(needsWorker(core, [fill])).toBe(true);
    // Beyond numbers: JSON carries no infinity, the facade restores it.
    const huge = fillObject(core, 'h', squarePath(0, 0, 1e300));
    expect(estimateWorkload(core, [huge])).toEqual({ stitches: Infinity, rasterCells: Infinity });
  });

  it('answers one objects array once', () => {
    const spy = { calls: 0, designLoad: (o: readonly DesignObject[], h: boolean) => ((spy.calls += 1), core.designLoad(o, h)) };
    const objects = [runningLine('a', 5)];
    expect([isHeavyDesign(spy, objects), isComplexDesign(spy, objects), needsWorker(spy, objects)]).toEqual([false, false, false]);
    expect(spy.calls).toBe(1);
    isHeavyDesign(spy, [...objects]);
    expect(spy.calls).toBe(2);
  });
});

describe('the compile driver', () => {
  it('compiles once on the page 300 ms after the last of quick edits, and shows the cached plan at once', () => {
    const { road } = countingRoad();
    const stop = startCompileDriver({ editor, view, plans, road, snapshot: () => SNAPSHOT });
    setObjects([runningLine('a', 5)]);
    expect(road.page).toBe(0); // not armed yet
    plans.getState().arm();
    for (let k = 0; k < 3; k += 1) {
      setObjects([runningLine('a', 5 + k)]);
      vi.advanceTimersByTime(100);
    }
    expect(plans.getState().compiling).toBe(true);
    vi.advanceTimersByTime(300);
    expect(road.page).toBe(1);
    const first = plans.getState().plan!;
    expect(first.stats.stitchCount).toBeGreaterThan(0);
    expect(plans.getState()).toMatchObject({ compiling: false, error: false, planTabId: editor.getState().activeTabId });
    const project = editor.getState().project;
    // The plan names the design it was compiled from.
    expect(plans.getState().planProject).toBe(project);
    setObjects([runningLine('b', 3)]);
    vi.advanceTimersByTime(300);
    editor.getState().undo();
    expect(editor.getState().project).toBe(project);
    expect(plans.getState().plan).toBe(first);
    expect(plans.getState().planProject).toBe(project);
    expect(road.page).toBe(2);
    stop();
  });

  it('takes heavy designs to the worker and drops a result an edit overtook', async () => {
    const { road, jobs } = countingRoad();
    const stop = startCompileDriver({ editor, view, plans, road, snapshot: () => SNAPSHOT });
    plans.getState().arm();
    const twelve = Array.from({ length: 12 }, (_, k) => runningLine(`r${k}`, 3, k));
    setObjects(twelve);
    vi.advanceTimersByTime(300);
    expect([road.page, road.worker]).toEqual([0, 1]);
    setObjects(twelve.slice(1));
    expect(jobs[0]!.released).toBe(true);
    jobs[0]!.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(plans.getState().plan).toBeNull();
    // Eleven light objects: on the page.
    await vi.advanceTimersByTimeAsync(300);
    expect(road.page).toBe(1);
    expect(plans.getState().plan).not.toBeNull();
    stop();
  });

  it('reports a failure with its message key and stops compiling while live calculation is off', () => {
    const failures: unknown[] = [];
    const road = countingRoad().road;
    const broken: CompileRoad = { ...road, compileOnPage: () => { throw Object.assign(new Error('x'), { messageKey: 'compute.failed' }); } };
    const stop = startCompileDriver({ editor, view, plans, road: broken, snapshot: () => SNAPSHOT, reportFailure: (_tab, e) => failures.push(e) });
    plans.getState().arm();
    setObjects([runningLine('a', 4)]);
    vi.advanceTimersByTime(300);
    expect(plans.getState()).toMatchObject({ error: true, errorMessage: 'compute.failed', compiling: false });
    expect(failures.at(-1)).toBeInstanceOf(Error);
    view.getState().setLiveCalc(false);
    setObjects([runningLine('a', 6)]);
    vi.advanceTimersByTime(1000);
    expect(plans.getState().compiling).toBe(false);
    stop();
  });

  it('compiles the same design again when the failures are retried', () => {
    let fails = true;
    const road = countingRoad().road;
    const flaky: CompileRoad = {
      ...road,
      compileOnPage: (...args) => {
        if (fails) throw Object.assign(new Error('x'), { messageKey: 'compute.failed' });
        return road.compileOnPage(...args);
      },
    };
    let retry = 0;
    const listeners = new Set<() => void>();
    const retries = { count: () => retry, subscribe: (l: () => void) => (listeners.add(l), () => void listeners.delete(l)) };
    const stop = startCompileDriver({ editor, view, plans, road: flaky, snapshot: () => SNAPSHOT, retries });
    plans.getState().arm();
    setObjects([runningLine('a', 4)]);
    vi.advanceTimersByTime(300);
    expect(plans.getState().error).toBe(true);
    fails = false;
    retry += 1;
    for (const l of listeners) l();
    vi.advanceTimersByTime(300);
    expect(plans.getState()).toMatchObject({ error: false, compiling: false });
    expect(plans.getState().plan).not.toBeNull();
    stop();
  });
});

describe('the driver over the page plan-cache slots', () => {
  it('leaves the preview plan where a fetch of the same tab finds it, and keeps none made under other settings', async () => {
    const [{ PlanSlots }, { MemoryBudget, DESKTOP_LIMIT_BYTES }, { slotsPlanCache }, { planForDesign }, { settingsKeyOf }] = await Promise.all([
      import('../engine/cache/plan-slots'),
      import('../engine/cache/memory-budget'),
      import('./page-plan-slots'),
      import('./plan-fetch'),
      import('../engine/stitch-jobs'),
    ]);
    let settings = SNAPSHOT;
    const slots = new PlanSlots({
      budget: new MemoryBudget(DESKTOP_LIMIT_BYTES),
      settingsKey: () => settingsKeyOf(settings),
      ithBlocked: () => false,
      compile: () => {
        throw new Error('not used');
      },
    });
    const { road } = countingRoad();
    const cache = slotsPlanCache(slots, () => settingsKeyOf(settings));
    const stop = startCompileDriver({ editor, view, plans, road, snapshot: () => SNAPSHOT, cache });
    plans.getState().arm();
    setObjects([runningLine('a', 6)]);
    vi.advanceTimersByTime(300);
    const shown = plans.getState().plan!;
    const tab = editor.getState().activeTabId;
    const job = planForDesign({ slots, road, snapshot: () => SNAPSHOT }, editor.getState().project, tab);
    expect(await job.promise).toBe(shown);
    expect(road.page).toBe(1);
    // The settings moved on while the next plan was made: the slots keep nothing of it.
    setObjects([runningLine('b', 4)]);
    settings = { ...SNAPSHOT, trimThresholdMm: 9 };
    vi.advanceTimersByTime(300);
    expect(slots.cachedPlan(tab, editor.getState().project)).toBeUndefined();
    stop();
  });
});
