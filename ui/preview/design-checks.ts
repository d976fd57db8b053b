/**
 * Runs the design checks of the active design tab in the background while
 * the user edits: 400 ms after the last change, on the page for light
 * designs and as an "analyze" job of the stitch worker (with the plan the
 * preview shares) for heavy ones. Results are memoised per project record
 * and angle key, so going back to an earlier setting shows its findings at
 * once. A result counts only while the project record, the angle key and
 * the live-calculation switch are what they were when the run started.
 *
 *   const checks = createDesignCheckStore();
 *   const stop = startDesignChecks({ editor, view, failures, checks, road, settings });
 *   checks.getState().result; // null while the checks run
 */
import { createStore } from 'zustand/vanilla';
import type { CheckMessage, SettingsSnapshot, StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { BadAngle } from '../model/settings/defaults';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import { JobCancelled } from '../engine/job-scheduler';
import { settingsKeyOf } from '../engine/stitch-jobs';
import type { CalcFailureStore } from './calc-failures';
import type { CompileJob, Timers } from './compile-driver';
import { type WorkloadCore, isHeavyDesign } from './workload';

export const CHECK_DELAY_MS = 400;

export interface DesignCheckState {
  /** The tab and project the result belongs to. */
  readonly tabId: string;
  readonly project: Project | null;
  /** The findings; null while the checks run or have not run. */
  readonly result: readonly CheckMessage[] | null;
}

export function createDesignCheckStore() {
  return createStore<DesignCheckState>()(() => ({ tabId: '', project: null, result: null }));
}

export type DesignCheckStore = ReturnType<typeof createDesignCheckStore>;

/** The findings of a tab's checks as the panel and the rail show them: null while not known. */
export function checksOfTab(state: DesignCheckState, tabId: string): readonly CheckMessage[] | null {
  return state.tabId === tabId ? state.result : null;
}

export interface CheckJob {
  readonly promise: Promise<readonly CheckMessage[]>;
  release(): void;
}

/** Where the checks run: the page's core for light designs, the stitch worker for the others. */
export interface CheckRoad extends WorkloadCore {
  onPage(project: Project, badAngle: BadAngle, tab: string, snapshot: SettingsSnapshot): readonly CheckMessage[];
  /** The design's plan, shared with the preview (its cache and its worker job). */
  plan(project: Project, tab: string, snapshot: SettingsSnapshot): CompileJob;
  inWorker(project: Project, badAngle: BadAngle, tab: string, plan: StitchPlan, snapshot: SettingsSnapshot): CheckJob;
}

export interface DesignCheckDeps {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly checks: DesignCheckStore;
  readonly road: CheckRoad;
  /** The settings store's bad-angle range and the five machine settings, with their changes. */
  readonly settings: { badAngle(): BadAngle; snapshot(): SettingsSnapshot; subscribe(listener: () => void): () => void };
  readonly timers?: Timers;
}

/** The bad-angle range and the settings key: the second half of the memo key. */
export function angleKeyOf(badAngle: BadAngle, snapshot: SettingsSnapshot): string {
  return `${badAngle.enabled ? '1' : '0'}:${badAngle.fromDeg}:${badAngle.toDeg}|${settingsKeyOf(snapshot)}`;
}

interface Inputs {
  readonly tab: string;
  readonly project: Project;
  readonly liveCalc: boolean;
  readonly angleKey: string;
  readonly retry: number;
}

const pageTimers: Timers = { set: (f, ms) => setTimeout(f, ms), clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) };

export function startDesignChecks(deps: DesignCheckDeps): () => void {
  const { editor, view, failures, checks, road, settings } = deps;
  const timers = deps.timers ?? pageTimers;
  const memo = new WeakMap<Project, Map<string, readonly CheckMessage[]>>();
  let timer: unknown = null;
  let release = () => {};
  let run = 0;
  let last: Inputs | null = null;

  const read = (): Inputs => ({
    tab: editor.getState().activeTabId,
    project: editor.getState().project,
    liveCalc: view.getState().liveCalc,
    angleKey: angleKeyOf(settings.badAngle(), settings.snapshot()),
    retry: failures.getState().retryCount,
  });
  const memoised = (i: Inputs) => memo.get(i.project)?.get(i.angleKey);
  const remember = (i: Inputs, result: readonly CheckMessage[]) => {
    const byAngle = memo.get(i.project) ?? new Map<string, readonly CheckMessage[]>();
    byAngle.set(i.angleKey, result);
    memo.set(i.project, byAngle);
  };
  const show = (i: Inputs, result: readonly CheckMessage[] | null) => checks.setState({ tabId: i.tab, project: i.project, result });
  const report = (i: Inputs, error: unknown) => failures.getState().reportCalcFailure('check', i.tab, true, error);

  const cancelPending = () => {
    run += 1;
    if (timer !== null) timers.clear(timer);
    timer = null;
    release();
    release = () => {};
  };

  const runChecks = (i: Inputs, current: number) => {
    timer = null;
    const stillCurrent = () => {
      const now = read();
      return current === run && now.liveCalc && now.project === i.project && now.angleKey === i.angleKey;
    };
    const take = (result: readonly CheckMessage[]) => {
      if (!stillCurrent()) return;
      remember(i, result);
      show(i, result);
    };
    const known = memoised(i);
    if (known) return show(i, known);
    const badAngle = settings.badAngle();
    const snapshot = settings.snapshot();
    if (!i.project.positionCompensation?.enabled && !isHeavyDesign(road, i.project.objects)) {
      try {
        take(road.onPage(i.project, badAngle, i.tab, snapshot));
      } catch (error) {
        if (stillCurrent()) report(i, error);
      }
      return;
    }
    const planJob = road.plan(i.project, i.tab, snapshot);
    let checkJob: CheckJob | null = null;
    release = () => {
      planJob.release();
      checkJob?.release();
    };
    planJob.promise
      .then((plan) => {
        if (!stillCurrent()) throw new JobCancelled();
        checkJob = road.inWorker(i.project, badAngle, i.tab, plan, snapshot);
        return checkJob.promise;
      })
      .then(take, (error: unknown) => {
        if (!(error instanceof JobCancelled) && stillCurrent()) report(i, error);
      });
  };

  const pass = () => {
    const i = read();
    if (last && (Object.keys(i) as (keyof Inputs)[]).every((k) => Object.is(i[k], last![k]))) return;
    last = i;
    cancelPending();
    if (i.tab) failures.getState().reportCalcFailure('check', i.tab, false);
    if (!i.liveCalc) return;
    if (!i.tab) return show(i, null);
    if (i.project.objects.length === 0) return show(i, []);
    const known = memoised(i);
    if (known) return show(i, known);
    show(i, null);
    const current = run;
    timer = timers.set(() => runChecks(i, current), CHECK_DELAY_MS);
  };

  // A store write below notifies the listeners again; the inputs are then unchanged.
  const unsubscribe = [editor.subscribe(pass), view.subscribe(pass), failures.subscribe(pass), settings.subscribe(pass)];
  pass();
  return () => {
    cancelPending();
    for (const stop of unsubscribe) stop();
  };
}
