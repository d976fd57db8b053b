import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { SettingsSnapshot } from '../model/plan';
import type { DesignObject } from '../model/project';
import { CalculationError, type Core, loadCoreFromModule } from './core';
import { JobCancelled } from './job-scheduler';
import { requestCounts, requestPlan, submitStitchJob } from './stitch-job-requests';
import { squaresDesign } from './stitch-testing';
import { StitchWorkerClient, useStitchWorkerClient } from './stitch-worker-client';
import { compileCoreWasm } from './testing';

const snap: SettingsSnapshot = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 };

let page: Core;
beforeAll(async () => {
  page = await loadCoreFromModule(await compileCoreWasm());
});

function inlineClient(): StitchWorkerClient {
  const client = new StitchWorkerClient({
    createWorker: () => undefined,
    module: compileCoreWasm,
    inWindow: false,
    core: async () => page,
  });
  useStitchWorkerClient(client);
  return client;
}

afterEach(() => useStitchWorkerClient(undefined));

describe('stitch job functions', () => {
  it('share a plan of the same project record and drop it for a newer one', async () => {
    inlineClient();
    const project = squaresDesign(page, 2);
    const first = requestPlan(project, { tieStitches: true }, project, 'tab-1', 'compile', { snap });
    const again = requestPlan(project, { tieStitches: true }, project, 'tab-1', 'compile', { snap });
    const edited = { ...project, objects: [...project.objects] };
    const newer = requestPlan(edited, { tieStitches: true }, edited, 'tab-1', 'compile', { snap });
    await expect(first.promise).rejects.toBeInstanceOf(JobCancelled);
    await expect(again.promise).rejects.toBeInstanceOf(JobCancelled);
    expect(await newer.promise).toEqual(page.compileProjectPlan(edited, { tieStitches: true }, snap));
  });

  it('counts are keyed by the objects’ ids and the settings', async () => {
    inlineClient();
    const objects = squaresDesign(page, 1).objects;
    const a = requestCounts(objects, 'list', snap);
    const b = requestCounts(objects.map((o) => ({ ...o })), 'list', snap);
    expect(b.promise).toBe(a.promise);
    const counts = await a.promise;
    expect(counts).toHaveLength(2);
  });

  it('refuses a zip pouch before anything is queued', async () => {
    const client = inlineClient();
    const stored = page.parseProject(readFileSync(new URL('../../core/tests/data/projects/v07-ith.tsr', import.meta.url), 'utf8'));
    const ith = stored.objects.find((o) => o.params.mode === 'ith')!;
    const zip = { ...ith, params: { ...ith.params, kind: 'zip-pouch' } } as DesignObject;
    const project = { ...stored, objects: stored.objects.map((o) => (o === ith ? zip : o)) };
    const handle = submitStitchJob('compile', 'k', { kind: 'compile', snap, project, options: {} });
    const error = await handle.promise.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CalculationError);
    expect(error).toMatchObject({ message: 'ith.error.unavailable', diagnostic: { stage: 'ith-validation', objectId: zip.id } });
    handle.release();
    expect(client.scheduler.runningId()).toBeUndefined();
    // The engine refuses it the same way when asked directly.
    expect(() => page.runStitchJob({ kind: 'compile', snap, project, options: {} })).toThrow('ith.error.unavailable');
  });
});
