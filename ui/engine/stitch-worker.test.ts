import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { PackedPlan, SettingsSnapshot, StitchPlan } from '../model/plan';
import { CalculationError, type Core, loadCoreFromModule } from './core';
import { Ground } from './job-scheduler';
import { ownerRanges } from './operations/plan';
import { type StitchJobPayload, runStitchJobInline } from './stitch-jobs';
import { channelWorker, squaresDesign } from './stitch-testing';
import { StitchWorkerClient, type StitchWorkerEnvironment, type StitchWorkerLike } from './stitch-worker-client';
import { serveStitchWorker } from './stitch-worker-service';
import { compileCoreWasm } from './testing';

const snap: SettingsSnapshot = {
  maxSatinStitchMm: 8,
  runningDynamicStrength: 4,
  trimThresholdMm: 8,
  tieStitchMm: 0.7,
  machineSpeedSpm: 600,
};

const openPorts: MessagePort[] = [];
afterEach(() => {
  for (const port of openPorts.splice(0)) port.close();
});

let page: Core;
beforeAll(async () => {
  page = await loadCoreFromModule(await compileCoreWasm());
});

interface Workers {
  readonly env: StitchWorkerEnvironment;
  readonly made: StitchWorkerLike[];
  readonly replies: unknown[];
  /** The compiled modules handed to the workers, in order. */
  readonly modules: WebAssembly.Module[];
  /** The next worker made fails with an error event as soon as it receives a job. */
  crashNext: boolean;
}

/** Workers served over message channels by the real worker body, each with a core of its own. */
function channelWorkers(): Workers {
  const workers: Workers = {
    made: [],
    replies: [],
    modules: [],
    crashNext: false,
    env: {
      inWindow: false,
      core: async () => page,
      module: compileCoreWasm,
      createWorker: () => {
        const crashes = workers.crashNext;
        workers.crashNext = false;
        let jobs = 0;
        const worker = channelWorker(serveStitchWorker, openPorts, {
          posted(message) {
            const module = (message as { module?: WebAssembly.Module }).module;
            if (module) workers.modules.push(module);
            if (!crashes || (message as { id?: number }).id === undefined || jobs++ > 0) return;
            queueMicrotask(() => worker.fail());
            return false;
          },
          replied: (reply) => workers.replies.push(reply),
        });
        workers.made.push(worker);
        return worker;
      },
    },
  };
  return workers;
}

function compilePayload(project: object): StitchJobPayload {
  return { kind: 'compile', snap, project, options: { tieStitches: true } };
}

describe('the stitch worker', () => {
  it('compiles a project to the same packed plan as the page does', async () => {
    const project = squaresDesign(page, 6);
    const workers = channelWorkers();
    const client = new StitchWorkerClient(workers.env);
    const handle = client.scheduler.submit('compile', 'k', compilePayload(project), Ground.Foreground);
    const { value: plan } = (await handle.promise) as { value: StitchPlan };

    const posted = (workers.replies[0] as { result: { value: PackedPlan } }).result.value;
    const inline = page.runStitchJob(compilePayload(project)) as { value: PackedPlan };
    expect(new Uint8Array(posted.xy.buffer)).toEqual(new Uint8Array(inline.value.xy.buffer));
    expect(posted.commands).toEqual(inline.value.commands);
    expect(posted.meta).toEqual(inline.value.meta);
    expect(posted.owners).toEqual(inline.value.owners);

    // The unpacked plan is the planner's, owner ranges included.
    const direct = page.compileProjectPlan(project, { tieStitches: true }, snap);
    expect(plan).toEqual(direct);
    expect(ownerRanges(plan)).toEqual(ownerRanges(direct));
  });

  it('a crashed worker fails its job with the worker error and a new worker gets the same compiled module', async () => {
    const workers = channelWorkers();
    const client = new StitchWorkerClient(workers.env);
    workers.crashNext = true;
    const project = squaresDesign(page, 1);
    const crashed = client.scheduler.submit('compile', 'a', compilePayload(project), Ground.Foreground);
    const next = client.scheduler.submit('counts', 'n', { kind: 'counts', snap, objects: project.objects }, Ground.Background);

    const error = await crashed.promise.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CalculationError);
    expect(error).toMatchObject({ message: 'stitch worker failed', diagnostic: { stage: 'worker' } });
    const counts = (await next.promise) as number[];
    expect(counts).toHaveLength(2);
    expect(counts.every((n) => n > 0)).toBe(true);
    expect(workers.made).toHaveLength(2);
    expect(workers.modules).toHaveLength(2);
    expect(workers.modules[1]).toBe(workers.modules[0]);
  });

  it('answers engine failures with their diagnostic and unknown kinds with a plain error', async () => {
    const workers = channelWorkers();
    const client = new StitchWorkerClient(workers.env);
    const project = squaresDesign(page, 2);
    // A fill whose outline encloses no area cannot be sewn.
    const [a, b] = project.objects[0]!.path.subpaths[0]!.anchors;
    const open = { ...project.objects[0]!, path: { subpaths: [{ closed: true, anchors: [a!, b!] }] } };
    const failed = client.scheduler.submit('live-bake', 'b', { kind: 'live-bake', snap, objects: [project.objects[1], open] }, Ground.Foreground);
    const error = await failed.promise.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CalculationError);
    expect((error as CalculationError).diagnostic).toMatchObject({ objectIndex: 1 });

    const unknown = { kind: 'bake-bread', snap } as unknown as StitchJobPayload;
    const missing = client.scheduler.submit('compile', 'a', unknown, Ground.Foreground);
    const refused = await missing.promise.catch((e: unknown) => e);
    expect(refused).not.toBeInstanceOf(CalculationError);
    expect((refused as Error).message).toBe('unknown stitch job kind bake-bread');
  });

  it('resolves satin styles in the worker as core does on the page', async () => {
    const line = (points: [number, number][], closed: boolean) => ({
      subpaths: [{ closed, anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }],
    });
    const asked = [
      { path: line([[0, 0], [10, 0], [10, 10], [0, 10]], true), style: undefined },
      { path: line([[0, 0], [20, 5], [40, 0]], false), style: 'centerline' },
      { path: line([[0, 0], [20, 5], [40, 0]], false), style: 'contour' },
    ];
    const payload: StitchJobPayload = { kind: 'satin-styles', snap, paths: asked };
    const expected = asked.map(({ path, style }) => page.resolveSatinStyle(path, style));
    expect(runStitchJobInline(page, payload)).toEqual(expected);
    const client = new StitchWorkerClient(channelWorkers().env);
    expect(await client.scheduler.submit('satin-styles', 's', payload, Ground.Foreground).promise).toEqual(expected);
  });

  it('without a worker facility runs jobs on the page, except in a window', async () => {
    const project = squaresDesign(page, 1);
    const env = { ...channelWorkers().env, createWorker: () => undefined };
    const inline = new StitchWorkerClient(env).scheduler.submit('compile', 'k', compilePayload(project), Ground.Foreground);
    const expected = runStitchJobInline(page, compilePayload(project)) as { value: StitchPlan };
    expect(((await inline.promise) as { value: StitchPlan }).value).toEqual(expected.value);

    const windowed = new StitchWorkerClient({ ...env, inWindow: true });
    const refused = windowed.scheduler.submit('compile', 'k', compilePayload(project), Ground.Foreground);
    await expect(refused.promise).rejects.toThrow('stitch worker unavailable');
  });
});
