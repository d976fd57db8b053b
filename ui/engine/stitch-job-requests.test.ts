import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { SettingsSnapshot } from '../model/plan';
import type { DesignObject } from '../model/project';
import type { IthParams } from '../model/stitch-params';
import { CalculationError, type Core, loadCoreFromModule } from './core';
import { identityNumber as id } from './identity';
import { Ground, JobCancelled } from './job-scheduler';
import {
  requestChecks,
  requestCounts,
  requestFootprints,
  requestInstanceMisses,
  requestIthCut,
  requestIthEnvelope,
  requestIthFront,
  requestIthPackage,
  requestIthSeam,
  requestJoinedPreview,
  requestLiveBake,
  requestPlan,
  requestPlanHeat,
  requestSatinStyles,
  submitStitchJob,
} from './stitch-job-requests';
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

  it('submit each kind under its key and ground', () => {
    const client = inlineClient();
    const submit = vi.spyOn(client.scheduler, 'submit');
    const project = squaresDesign(page, 1);
    const objects = project.objects;
    const [object] = objects as [DesignObject];
    const stored = page.parseProject(readFileSync(new URL('../../core/tests/data/projects/v07-ith.tsr', import.meta.url), 'utf8'));
    const ith = stored.objects.find((o) => o.params.mode === 'ith')!;
    const ithParams = ith.params as IthParams;
    const plan = page.compileProjectPlan(project, {}, snap);
    const axis = { id: 'axis' };
    const key = '8|4|8|0.7|600';
    const seams = ithParams.steps.filter((step) => step.kind === 'seam').map((step) => step.useOpenings !== false);
    const cases: [() => unknown, string, string, Ground][] = [
      [() => requestChecks(project, { enabled: true, fromDeg: 10, toDeg: 20 }, 'tab', undefined, snap), 'analyze', `an:${id(project)}:tab:1:10:20:${key}`, Ground.Background],
      [() => requestChecks(project, undefined, 'tab', plan, snap), 'analyze', `an:${id(project)}:tab:-:${key}`, Ground.Background],
      [() => requestPlanHeat(plan, snap), 'plan-heat', `plan-heat:${id(plan)}`, Ground.Background],
      [() => requestCounts(objects, 'list', snap), 'counts', `counts:list:["fill-0","line-0"]:${key}`, Ground.Background],
      [() => requestFootprints(objects, 'tag', snap), 'footprints', `footprints:tag:${key}`, Ground.Background],
      [() => requestSatinStyles(objects, snap), 'satin-styles', `satin-styles:${id(objects)}`, Ground.Foreground],
      [() => requestLiveBake(objects, snap), 'live-bake', `live:${id(objects)}:${key}`, Ground.Foreground],
      [() => requestInstanceMisses(objects, [0, 1], snap), 'instance-misses', `imiss:${id(objects)}:0,1:${key}`, Ground.Foreground],
      [() => requestJoinedPreview(object, axis, 2, true, 'pen', snap), 'joined-preview:pen', `${id(object.path)}:${id(object.params)}:${id(axis)}:2:true:${key}`, Ground.Foreground],
      [() => requestIthCut(ith.path, ithParams, snap), 'ith-cut', `ith-cut:${id(ith.path)}:{"allowanceMm":${ithParams.allowanceMm}}`, Ground.Foreground],
      [() => requestIthFront(ith.path, ithParams, snap), 'ith-front', `ith-front:${id(ith.path)}:${ithParams.frontSeamOffsetMm}`, Ground.Foreground],
      [() => requestIthEnvelope(ith.path, ithParams, snap), 'ith-envelope', `ith-envelope:${id(ith.path)}:${JSON.stringify({ envelope: ithParams.envelope, allowanceMm: ithParams.allowanceMm })}`, Ground.Foreground],
      [() => requestIthSeam(ith.path, ithParams, snap), 'ith-seam', `ith-seam:${id(ith.path)}:${JSON.stringify([ithParams.kind, ithParams.openings, ithParams.stitchLenMm, ithParams.passes, seams])}`, Ground.Background],
      [() => requestIthPackage(stored, snap), 'ith-package', `ith-package:${id(stored)}:${key}`, Ground.Foreground],
    ];
    for (const [request, kind, expected, ground] of cases) {
      submit.mockClear();
      (request() as { release(): void }).release();
      expect(submit.mock.calls[0]?.slice(0, 2), kind).toEqual([kind, expected]);
      expect(submit.mock.calls[0]?.[3], kind).toBe(ground);
    }
    // The source path of the in-the-hoop geometry travels under a key of its own.
    requestIthCut(ith.path, ithParams, snap).release();
    expect((submit.mock.calls.at(-1)![2] as { sourceKey: string }).sourceKey).toBe(`path:${id(ith.path)}`);
  });
});
