/**
 * Keeps the preview's plan of the active design tab up to date while the
 * user edits: 300 ms after the last change it looks the plan up in the
 * tab's cache and otherwise compiles it, on the page for light designs and
 * through the compile road's worker jobs for heavy ones. A result counts only
 * while the project record, the settings key and the live-calculation
 * switch are what they were when the compile started.
 *
 *   const stop = startCompileDriver({ editor, view, plans, road: workerCompileRoad(core), snapshot });
 *   plans.getState().arm(); // a preview panel is shown
 */
import type { CompileOptions, SettingsSnapshot, StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import type { MultiHoopFrame, MultiHoopView } from '../model/multi-hoop';
import { type PlanStore, frameIdxOf } from './plan-store';
import { type WorkloadCore, isHeavyDesign } from './workload';
import { JobCancelled } from '../engine/job-scheduler';
import { settingsKeyOf } from '../engine/stitch-jobs';

export const COMPILE_DELAY_MS = 300;

export interface CompileJob {
  readonly promise: Promise<StitchPlan>;
  /** Drops the job: a queued one never runs, a running one's result is discarded. */
  release(): void;
}

/**
 * How plans are compiled: on the page at once, or as a job of the stitch
 * worker's scheduler (`workerCompileRoad`); its `designLoad` says which.
 */
export interface CompileRoad extends WorkloadCore {
  compileOnPage(project: Project, options: CompileOptions, snapshot: SettingsSnapshot): StitchPlan;
  /** Job kind "compile" (a multi-hoop frame) or "canonical-plan"; `key` shares one job among its callers. */
  submit(kind: 'compile' | 'canonical-plan', key: string, project: Project, options: CompileOptions, snapshot: SettingsSnapshot): CompileJob;
}

export interface PlanCompiler {
  compileProjectPlan(project: Project, options?: CompileOptions, snap?: Partial<SettingsSnapshot>): StitchPlan;
}

/** The tab's plans by project identity and frame key; a replaced project is a miss. */
export class PlanCache {
  private readonly byProject = new WeakMap<Project, Map<string, StitchPlan>>();

  get(tab: string, project: Project, settingsKey: string, frameKey: string): StitchPlan | undefined {
    return this.byProject.get(project)?.get(`${tab}\n${settingsKey}\n${frameKey}`);
  }

  set(tab: string, project: Project, settingsKey: string, frameKey: string, plan: StitchPlan): void {
    const plans = this.byProject.get(project) ?? new Map<string, StitchPlan>();
    plans.set(`${tab}\n${settingsKey}\n${frameKey}`, plan);
    this.byProject.set(project, plans);
  }
}

export interface Timers {
  set(callback: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const pageTimers: Timers = { set: (f, ms) => setTimeout(f, ms), clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) };

export interface CompileDriverDeps {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly plans: PlanStore;
  readonly road: CompileRoad;
  readonly snapshot: () => SettingsSnapshot;
  /** Where the driver keeps and finds its plans; the window passes the page's plan-cache slots, which the exports read. */
  readonly cache?: Pick<PlanCache, 'get' | 'set'>;
  /** The frames of the active project under the multi-hoop view; none without a layout. */
  readonly frames?: (project: Project, multiHoop: MultiHoopView) => { frames: readonly MultiHoopFrame[]; error: string | null };
  /** The design a frame compiles: its objects in the hoop's own frame. */
  readonly frameProject?: (project: Project, frame: MultiHoopFrame) => Project;
  /** Compile failures of the tab under area "preview": reported (a message key) or cleared (null). */
  readonly reportFailure?: (tab: string, error: unknown | null) => void;
  readonly timers?: Timers;
  /** Changes of the five machine settings. */
  readonly settings?: { subscribe(listener: () => void): () => void };
  /** The retry counter of the calculation failures: each step compiles again. */
  readonly retries?: { count(): number; subscribe(listener: () => void): () => void };
}

const messageKeyOf = (error: unknown) => {
  const key = (error as { messageKey?: unknown; diagnostic?: { messageKey?: unknown } })?.diagnostic?.messageKey
    ?? (error as { messageKey?: unknown })?.messageKey;
  return typeof key === 'string' ? key : error instanceof Error ? error.message : String(error);
};

interface Inputs {
  readonly armed: boolean;
  readonly tab: string;
  readonly project: Project;
  readonly liveCalc: boolean;
  readonly multiHoop: MultiHoopView;
  readonly frameIdx: number;
  readonly settingsKey: string;
  readonly retry: number;
}

export function startCompileDriver(deps: CompileDriverDeps): () => void {
  const { editor, view, plans, road } = deps;
  const cache = deps.cache ?? new PlanCache();
  const timers = deps.timers ?? pageTimers;
  let timer: unknown = null;
  let job: CompileJob | null = null;
  let run = 0;
  let last: Inputs | null = null;
  let frameInputs: { project: Project; multiHoop: MultiHoopView; armed: boolean } | null = null;

  const read = (): Inputs => {
    const e = editor.getState();
    const p = plans.getState();
    return {
      armed: p.armed,
      tab: e.activeTabId,
      project: e.project,
      liveCalc: view.getState().liveCalc,
      multiHoop: view.getState().multiHoop,
      frameIdx: frameIdxOf(p, e.activeTabId),
      settingsKey: settingsKeyOf(deps.snapshot()),
      retry: deps.retries?.count() ?? 0,
    };
  };

  const cancelPending = () => {
    run += 1;
    if (timer !== null) timers.clear(timer);
    timer = null;
    job?.release();
    job = null;
  };

  const updateFrames = (i: Inputs) => {
    if (frameInputs && frameInputs.project === i.project && frameInputs.multiHoop === i.multiHoop && frameInputs.armed === i.armed) return;
    frameInputs = { project: i.project, multiHoop: i.multiHoop, armed: i.armed };
    const none = { frames: [] as readonly MultiHoopFrame[], error: null as string | null };
    const { frames, error } = i.armed && i.tab && i.multiHoop.enabled && deps.frames ? deps.frames(i.project, i.multiHoop) : none;
    const idx = frames.length === 0 ? 0 : Math.min(frameIdxOf(plans.getState(), i.tab), frames.length - 1);
    plans.setState({ frames, frameError: error });
    if (i.tab && idx !== frameIdxOf(plans.getState(), i.tab)) plans.getState().setFrameIdx(i.tab, idx);
  };

  const show = (tab: string, project: Project, plan: StitchPlan) =>
    plans.setState({ plan, planTabId: tab, planProject: project, error: false, errorMessage: null, compiling: false });

  const fail = (tab: string, error: unknown) => {
    deps.reportFailure?.(tab, error);
    plans.setState({ error: true, errorMessage: messageKeyOf(error), compiling: false });
  };

  const compile = (i: Inputs, frameKey: string, current: number) => {
    timer = null;
    const { frames } = plans.getState();
    const snapshot = deps.snapshot();
    let project = i.project;
    const options: CompileOptions = { tieStitches: true, multiHoop: frames.length > 0 };
    if (frames.length > 0) {
      const k = Math.min(i.frameIdx, frames.length - 1);
      project = deps.frameProject ? deps.frameProject(i.project, frames[k]!) : { ...i.project, objects: frames[k]!.objects, image: null };
      Object.assign(options, { stopAfterRegistration: k > 0 });
    }
    const stillCurrent = () =>
      current === run && view.getState().liveCalc && editor.getState().project === i.project && settingsKeyOf(deps.snapshot()) === i.settingsKey;
    const take = (plan: StitchPlan) => {
      if (!stillCurrent()) return;
      cache.set(i.tab, i.project, i.settingsKey, frameKey, plan);
      show(i.tab, i.project, plan);
    };
    if (!i.project.positionCompensation?.enabled && !isHeavyDesign(road, project.objects)) {
      try {
        take(road.compileOnPage(project, options, snapshot));
      } catch (error) {
        if (view.getState().liveCalc) fail(i.tab, error);
      }
      return;
    }
    const stop = options.stopAfterRegistration ? 1 : 0;
    const jobOptions = { tieStitches: true, stopAfterRegistration: options.stopAfterRegistration };
    job = road.submit(frames.length > 0 ? 'compile' : 'canonical-plan', `${i.tab}|${frameKey}|${stop}`, project, jobOptions, snapshot);
    job.promise.then(take, (error: unknown) => {
      if (error instanceof JobCancelled || current !== run || !view.getState().liveCalc) return;
      fail(i.tab, error);
    });
  };

  let busy = false;
  let again = false;
  // Store writes below notify this driver again; those wait for the pass to end.
  const onChange = () => {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    try {
      do {
        again = false;
        pass();
      } while (again);
    } finally {
      busy = false;
    }
  };

  const pass = () => {
    const i = read();
    const same = last && (Object.keys(i) as (keyof Inputs)[]).every((k) => Object.is(i[k], last![k]));
    if (same) return;
    last = i;
    cancelPending();
    updateFrames(i);
    if (frameIdxOf(plans.getState(), i.tab) !== i.frameIdx) return; // clamped: the next pass compiles
    if (i.tab) deps.reportFailure?.(i.tab, null);
    if (!i.tab) return plans.setState({ plan: null, planTabId: null, planProject: null, frames: [], compiling: false, error: false, errorMessage: null });
    if (!i.armed) return;
    const { frames, frameError } = plans.getState();
    if (frameError) return plans.setState({ plan: null, planTabId: i.tab, planProject: null, error: true, errorMessage: frameError, compiling: false });
    if (!i.liveCalc) return plans.setState({ compiling: false });
    const frameKey = frames.length > 0 ? `${JSON.stringify(i.multiHoop)}|${i.frameIdx}|${frames.length}` : '';
    const cached = cache.get(i.tab, i.project, i.settingsKey, frameKey);
    if (cached) return show(i.tab, i.project, cached);
    const keep = plans.getState().planTabId === i.tab;
    plans.setState({ compiling: true, error: false, errorMessage: null, ...(keep ? {} : { plan: null, planTabId: null, planProject: null }) });
    const current = run;
    timer = timers.set(() => compile(i, frameKey, current), COMPILE_DELAY_MS);
  };

  const unsubscribe = [editor.subscribe(onChange), view.subscribe(onChange), plans.subscribe(onChange)];
  if (deps.settings) unsubscribe.push(deps.settings.subscribe(onChange));
  if (deps.retries) unsubscribe.push(deps.retries.subscribe(onChange));
  onChange();
  return () => {
    cancelPending();
    for (const stop of unsubscribe) stop();
  };
}
