// A design window over a real core for the export tests, with the host's
// export command scripted. Loaded once per test file: the page's modules
// read the framework and the locale when they load.
import { vi } from 'vitest';
import type { Core } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { testEditor, testEnv } from '../editor/store/testing';
import { type FakeCall, fakeHost, stubPage } from '../host/testing';
import type { DesignObject, Project } from '../model/project';
import type { CompileOptions, StitchPlan } from '../model/plan';
import type { DesignExportParts } from './design-export';
import { createExportPhaseStore } from '../window/export-phase';

export type HostFile = { name: string; data: number[]; sidecars: { ext: string; data: number[] }[] };
export type ExportArgs = { folder: boolean; files: HostFile[] };
/** What the single-file export receives. */
export type FileExportArgs = { defaultName: string; data: number[]; sidecars: unknown[] };

export async function loadExportRoad() {
  let answer: (args: ExportArgs) => unknown = (args) => args.files.length;
  let fileAnswer: (args: FileExportArgs) => unknown = (args) => `/chosen/${args.defaultName}`;
  const host = fakeHost({
    desktop_machine_export: (args: ExportArgs) => answer(args),
    export_file: (args: FileExportArgs) => fileAnswer(args),
  });
  stubPage({ internals: host.internals });
  vi.resetModules();
  const [{ loadCoreFromBytes }, { setLocale }, { createDesignExport }, { createNameNudge }] = await Promise.all([
    import('../engine/core'),
    import('../messages/i18n'),
    import('./design-export'),
    import('../documents/name-nudge'),
  ]);
  setLocale('en');
  const core: Core = await loadCoreFromBytes(readCoreWasm());

  /** A fresh window; `parts` replace the defaults (no nudge answer, every question answered yes). */
  function window(
    parts: Partial<DesignExportParts> = {},
    hostAnswer?: (args: ExportArgs) => unknown,
    fileExportAnswer?: (args: FileExportArgs) => unknown,
  ) {
    answer = hostAnswer ?? ((args) => args.files.length);
    fileAnswer = fileExportAnswer ?? ((args) => `/chosen/${args.defaultName}`);
    host.calls.length = 0;
    const { editor, stitchFiles } = testEditor(testEnv(core));
    const toasts: [string, string][] = [];
    const asked: string[] = [];
    const target = {
      core,
      editor,
      stitchFiles,
      storage: { getItem: () => null, setItem() {}, removeItem() {} },
      notify: (kind: string, text: string) => void toasts.push([kind, text]),
    };
    const exports = createDesignExport(target as never, {
      phase: createExportPhaseStore(),
      nudge: createNameNudge(target, async () => null),
      confirmOversize: async (hoop) => (asked.push(`oversize ${hoop}`), true),
      confirmJefStops: async () => (asked.push('jef'), true),
      ...parts,
    });
    const sent = () => host.calls.filter((call: FakeCall) => call.command === 'desktop_machine_export').map((call) => call.args as ExportArgs);
    const sentFiles = () => host.calls.filter((call: FakeCall) => call.command === 'export_file').map((call) => call.args as FileExportArgs);
    return { editor, exports, toasts, asked, sent, sentFiles };
  }

  return { core, window };
}

/** A name without its time stamp. */
export const unstamped = (name: string) => name.replace(/^\d{8}-\d{4}_/, '');

/** An open running line through the points, in red. */
export function runningLine(core: Core, id: string, points: [number, number][], extra: Partial<DesignObject> = {}): DesignObject {
  const anchors = points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
  return {
    id,
    name: id,
    path: { subpaths: [{ closed: false, anchors }] },
    colorId: 'red',
    params: core.defaultStitchParams('running'),
    visible: true,
    locked: false,
    ...extra,
  };
}

export interface SubmittedJob {
  readonly kind: string;
  readonly key: string;
  readonly project: Project;
  readonly options: CompileOptions;
}

/**
 * The export's plan sources over a real core, with plan-cache slots of their
 * own and a scripted stitch worker: `worker` answers each submitted job
 * (compiled on the spot by default), `heavy` makes every design count as
 * heavy. `submitted`, `released` and `pageCompiles` record what happened.
 */
export async function testPlans(
  core: Core,
  {
    heavy = false,
    worker,
    ithPackage,
  }: {
    heavy?: boolean;
    worker?: (job: SubmittedJob) => Promise<StitchPlan>;
    ithPackage?: (project: Project) => Promise<unknown>;
  } = {},
) {
  const [{ PlanSlots }, { MemoryBudget, DESKTOP_LIMIT_BYTES }, { exportPlans }, { createCalcFailureStore }] = await Promise.all([
    import('../engine/cache/plan-slots'),
    import('../engine/cache/memory-budget'),
    import('./export-plans'),
    import('../preview/calc-failures'),
  ]);
  const snapshot = () => ({ maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 });
  const submitted: SubmittedJob[] = [];
  const released: string[] = [];
  let pageCompiles = 0;
  const slots = new PlanSlots({
    budget: new MemoryBudget(DESKTOP_LIMIT_BYTES),
    settingsKey: () => '8|4|8|0.7|600',
    ithBlocked: () => false,
    compile: (project, options) => core.compileProjectPlan(project, options, snapshot()),
  });
  const answer = worker ?? (async (job: SubmittedJob) => core.compileProjectPlan(job.project, job.options, snapshot()));
  const road = {
    designLoad: (objects: readonly DesignObject[], hidden: boolean) => {
      const load = core.designLoad(objects, hidden);
      return heavy ? { ...load, heavy: true } : load;
    },
    compileOnPage: (project: Project, options: CompileOptions) => {
      pageCompiles += 1;
      return core.compileProjectPlan(project, options, snapshot());
    },
    submit: (kind: 'compile' | 'canonical-plan', key: string, project: Project, options: CompileOptions) => {
      const job = { kind, key, project, options };
      submitted.push(job);
      return { promise: answer(job), release: () => void released.push(key) };
    },
  };
  const failures = createCalcFailureStore();
  const packageJob = (project: Project) => ({
    promise: (ithPackage ?? (async () => core.planIthPackage(project, snapshot())))(project),
    release: () => void released.push('ith-package'),
  });
  const plans = exportPlans({ fetch: { slots, road, snapshot }, failures, requestIthPackage: packageJob });
  return { plans, slots, failures, submitted, released, pageCompiles: () => pageCompiles };
}
