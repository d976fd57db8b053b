import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { JobCancelled } from '../engine/job-scheduler';
import { MemoryStorage, stubPage } from '../host/testing';
import type { CheckMessage, SettingsSnapshot, StitchPlan } from '../model/plan';
import type { DesignObject } from '../model/project';
import type { BadAngle } from '../model/settings/defaults';
import { createViewStore, type ViewStore } from '../editor/view-store';
import type { EditorStore } from '../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { type CalcFailureStore, createCalcFailureStore } from './calc-failures';
import { CHECK_DELAY_MS, type CheckRoad, type DesignCheckStore, createDesignCheckStore, startDesignChecks } from './design-checks';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const SNAPSHOT: SettingsSnapshot = { maxSatinStitchMm: 7, runningDynamicStrength: 0, trimThresholdMm: 2, tieStitchMm: 0.5, machineSpeedSpm: 800 };

/** A road over the real checks that counts its runs and holds worker answers until the test lets them through. */
function countingRoad(failWith?: () => Error) {
  const held: { answer(): void; released: boolean }[] = [];
  const road: CheckRoad & { page: number; worker: number } = {
    page: 0,
    worker: 0,
    designLoad: (objects, hidden) => core.designLoad(objects, hidden),
    onPage(project, badAngle, _tab, snapshot) {
      road.page += 1;
      if (failWith) throw failWith();
      return core.analyzeDesign(project, badAngle, null, snapshot);
    },
    plan: (project, _tab, snapshot) => ({ promise: Promise.resolve(core.compileProjectPlan(project, { tieStitches: true }, snapshot)), release: () => {} }),
    inWorker(project, badAngle, _tab, plan: StitchPlan, snapshot) {
      road.worker += 1;
      const entry = { released: false, answer: () => {} };
      const promise = new Promise<readonly CheckMessage[]>((resolve) => {
        entry.answer = () => resolve(core.analyzeDesign(project, badAngle, plan, snapshot));
      });
      held.push(entry);
      return { promise, release: () => (entry.released = true) };
    },
  };
  return { road, held };
}

function settingsOf(initial: BadAngle) {
  let badAngle = initial;
  const listeners = new Set<() => void>();
  return {
    badAngle: () => badAngle,
    snapshot: () => SNAPSHOT,
    subscribe: (l: () => void) => (listeners.add(l), () => void listeners.delete(l)),
    set(next: BadAngle) {
      badAngle = next;
      for (const l of listeners) l();
    },
  };
}

let editor: EditorStore;
let view: ViewStore;
let failures: CalcFailureStore;
let checks: DesignCheckStore;
let stop = () => {};
beforeEach(() => {
  vi.useFakeTimers();
  stubPage({ storage: new MemoryStorage() });
  ({ editor } = testEditor(testEnv(core)));
  view = createViewStore();
  failures = createCalcFailureStore();
  checks = createDesignCheckStore();
});
afterEach(() => {
  stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const setObjects = (objects: DesignObject[]) => editor.getState().commit({ ...editor.getState().project, objects });
/** Two fills on one spot: the second sits wholly on the first. */
const stacked = () => [fillObject(core, 'a', squarePath(0, 0, 20)), fillObject(core, 'b', squarePath(0, 0, 20))];
const OFF: BadAngle = { enabled: false, fromDeg: 55, toDeg: 75 };
const start = (road: CheckRoad, settings = settingsOf(OFF)) => {
  stop = startDesignChecks({ editor, view, failures, checks, road, settings });
  return settings;
};
const keys = () => checks.getState().result?.map((m) => `${m.messageKey}:${m.objectId}`) ?? null;
const checkFailed = () => failures.getState().failed.has(`${editor.getState().activeTabId}|check`);

describe('the design checks while the user edits', () => {
  it('runs once, 400 ms after the last edit of a burst, and lists the findings', () => {
    const { road } = countingRoad();
    start(road);
    for (let k = 1; k <= 5; k += 1) {
      setObjects([fillObject(core, 'a', squarePath(0, 0, 20)), fillObject(core, 'b', squarePath(0, 0, 20 + k / 10))]);
      vi.advanceTimersByTime(CHECK_DELAY_MS - 1);
    }
    expect([road.page, keys()]).toEqual([0, null]);
    setObjects(stacked());
    vi.advanceTimersByTime(CHECK_DELAY_MS);
    expect(road.page).toBe(1);
    expect(keys()).toContain('check.overlap:b');
  });

  it('answers a design without objects with the empty list at once, without a run', () => {
    const { road } = countingRoad();
    setObjects([]);
    start(road);
    expect(checks.getState().result).toEqual([]);
    vi.advanceTimersByTime(CHECK_DELAY_MS * 2);
    expect(road.page).toBe(0);
  });

  it('checks again for a new bad-angle range and shows the earlier range from memory at once', () => {
    const { road } = countingRoad();
    setObjects(stacked());
    const settings = start(road);
    vi.advanceTimersByTime(CHECK_DELAY_MS);
    const before = checks.getState().result;
    // Nearly the whole half-turn (180 would fold onto 0): every stitch of the fills lies in it.
    settings.set({ enabled: true, fromDeg: 0, toDeg: 179 });
    expect(checks.getState().result).toBeNull();
    vi.advanceTimersByTime(CHECK_DELAY_MS);
    expect(road.page).toBe(2);
    expect(keys()).toContain('check.badAngle:a');
    settings.set(OFF);
    expect(checks.getState().result).toBe(before);
    vi.advanceTimersByTime(CHECK_DELAY_MS * 2);
    expect(road.page).toBe(2);
  });

  it('reports a failing run under "check", and a retry clears it and runs again', () => {
    const { road } = countingRoad(() => new Error('plan.failed'));
    setObjects(stacked());
    start(road);
    vi.advanceTimersByTime(CHECK_DELAY_MS);
    expect([road.page, checkFailed(), checks.getState().result]).toEqual([1, true, null]);
    failures.getState().retryCalculations();
    expect(checkFailed()).toBe(false);
    vi.advanceTimersByTime(CHECK_DELAY_MS);
    expect([road.page, checkFailed()]).toEqual([2, true]);
  });

  it('runs nothing while live calculation is paused', () => {
    const { road } = countingRoad();
    setObjects(stacked());
    view.getState().setLiveCalc(false);
    start(road);
    vi.advanceTimersByTime(CHECK_DELAY_MS * 2);
    expect(road.page).toBe(0);
    view.getState().setLiveCalc(true);
    vi.advanceTimersByTime(CHECK_DELAY_MS);
    expect(road.page).toBe(1);
  });
});

describe('the design checks of a heavy design in the worker', () => {
  const many = (shift = 0) => Array.from({ length: 12 }, (_, k) => fillObject(core, `o${k}`, squarePath(k * 3 + shift, 0, 2)));

  it('sends the shared plan to the worker and shows its answer', async () => {
    const { road, held } = countingRoad();
    setObjects(many());
    start(road);
    await vi.advanceTimersByTimeAsync(CHECK_DELAY_MS);
    expect([road.page, road.worker]).toEqual([0, 1]);
    held[0]!.answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(checks.getState().result).toEqual(core.analyzeDesign(editor.getState().project, OFF, null, SNAPSHOT));
  });

  it('drops and releases a run that an edit superseded', async () => {
    const { road, held } = countingRoad();
    setObjects(many());
    start(road);
    await vi.advanceTimersByTimeAsync(CHECK_DELAY_MS);
    setObjects(many(50));
    expect(held[0]!.released).toBe(true);
    held[0]!.answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(checks.getState().result).toBeNull();
    await vi.advanceTimersByTimeAsync(CHECK_DELAY_MS);
    held[1]!.answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(checks.getState().project).toBe(editor.getState().project);
    expect(checks.getState().result).not.toBeNull();
  });

  it('ignores a cancelled worker job', async () => {
    const { road } = countingRoad();
    road.inWorker = () => ({ promise: Promise.reject(new JobCancelled()), release: () => {} });
    setObjects(many());
    start(road);
    await vi.advanceTimersByTimeAsync(CHECK_DELAY_MS);
    expect([checkFailed(), checks.getState().result]).toEqual([false, null]);
  });
});
