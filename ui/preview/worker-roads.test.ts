import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromModule } from '../engine/core';
import { JobCancelled } from '../engine/job-scheduler';
import { channelWorker, squaresDesign } from '../engine/stitch-testing';
import { StitchWorkerClient, useStitchWorkerClient } from '../engine/stitch-worker-client';
import { serveStitchWorker } from '../engine/stitch-worker-service';
import { compileCoreWasm } from '../engine/testing';
import { createViewStore } from '../editor/view-store';
import { testEditor, testEnv } from '../editor/store/testing';
import { MemoryStorage, stubPage } from '../host/testing';
import type { SettingsSnapshot, StitchPlan } from '../model/plan';
import { startCompileDriver } from './compile-driver';
import { createPlanStore } from './plan-store';
import { workerCompileRoad, workerHeatSource } from './worker-roads';

const SNAPSHOT: SettingsSnapshot = { maxSatinStitchMm: 7, runningDynamicStrength: 0, trimThresholdMm: 2, tieStitchMm: 0.5, machineSpeedSpm: 800 };
const OPTIONS = { tieStitches: true };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromModule(await compileCoreWasm());
});

const ports: MessagePort[] = [];
afterEach(() => {
  useStitchWorkerClient(undefined);
  for (const port of ports.splice(0)) port.close();
});

/** Installs a client whose worker is the real worker body over a channel; answers the job kinds the worker was sent. */
function installWorker(): string[] {
  const sent: string[] = [];
  const client = new StitchWorkerClient({
    inWindow: true,
    core: async () => core,
    module: compileCoreWasm,
    createWorker: () =>
      channelWorker(serveStitchWorker, ports, {
        posted(message) {
          const payload = (message as { payload?: { kind: string } }).payload;
          if (payload) sent.push(payload.kind);
        },
      }),
  });
  useStitchWorkerClient(client);
  return sent;
}

const rejection = (promise: Promise<unknown>) => promise.then(() => 'answered', (error: unknown) => error);

describe('the compile road over the stitch worker', () => {
  it('compiles in the worker to the plan the page compiles', async () => {
    const sent = installWorker();
    const project = squaresDesign(core, 3);
    const job = workerCompileRoad(core).submit('canonical-plan', 'tab|', project, OPTIONS, SNAPSHOT);
    const plan = await job.promise;
    expect(sent).toEqual(['canonical-plan']);
    expect(plan.stitches).toEqual(core.compileProjectPlan(project, OPTIONS, SNAPSHOT).stitches);
  });

  it('never runs a released job, and a newer job supersedes a queued one', async () => {
    const sent = installWorker();
    const road = workerCompileRoad(core);
    const released = road.submit('canonical-plan', 'tab|a', squaresDesign(core, 2), OPTIONS, SNAPSHOT);
    released.release();
    expect(await rejection(released.promise)).toBeInstanceOf(JobCancelled);
    const older = road.submit('canonical-plan', 'tab|b', squaresDesign(core, 2), OPTIONS, SNAPSHOT);
    const newer = road.submit('canonical-plan', 'tab|c', squaresDesign(core, 1), OPTIONS, SNAPSHOT);
    expect(await rejection(older.promise)).toBeInstanceOf(JobCancelled);
    expect((await newer.promise).stitches.length).toBeGreaterThan(0);
    expect(sent).toEqual(['canonical-plan']);
  });

  it('lets the driver show a heavy design compiled in the worker', async () => {
    const sent = installWorker();
    stubPage({ storage: new MemoryStorage() });
    const { editor } = testEditor(testEnv(core));
    const view = createViewStore();
    const plans = createPlanStore();
    const shown = new Promise<StitchPlan>((resolve) => plans.subscribe((s) => s.plan && resolve(s.plan)));
    const stop = startCompileDriver({
      editor,
      view,
      plans,
      road: workerCompileRoad(core),
      snapshot: () => SNAPSHOT,
      timers: { set: (f) => setTimeout(f, 0), clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) },
    });
    plans.getState().arm();
    const project = squaresDesign(core, 7); // fourteen objects: heavy
    editor.getState().commit({ ...editor.getState().project, objects: project.objects });
    const plan = await shown;
    stop();
    expect(sent).toEqual(['canonical-plan']);
    expect(plan.stats.stitchCount).toBe(core.compileProjectPlan(editor.getState().project, OPTIONS, SNAPSHOT).stats.stitchCount);
  });
});

describe('the heat source', () => {
  it('gives the same cells on the page and in the worker', async () => {
    const sent = installWorker();
    const plan = core.compileProjectPlan(squaresDesign(core, 2), OPTIONS, SNAPSHOT);
    const heat = workerHeatSource(core, () => SNAPSHOT);
    const onPage = heat.onPage(plan);
    expect(onPage.size).toBeGreaterThan(0);
    expect(await heat.inWorker(plan).promise).toEqual(onPage);
    expect(sent).toEqual(['plan-heat']);
  });
});
