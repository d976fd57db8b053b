import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { PackedPlan, SettingsSnapshot } from '../model/plan';
import { type Core, loadCoreFromModule } from './core';
import { Ground } from './job-scheduler';
import type { CacheCounters } from './operations/caches';
import type { SharedSeed } from './operations/jobs';
import { type StitchJobPayload, unpackStitchJobResult } from './stitch-jobs';
import { channelWorker, squaresDesign } from './stitch-testing';
import { StitchWorkerClient } from './stitch-worker-client';
import { serveStitchWorker } from './stitch-worker-service';
import { compileCoreWasm } from './testing';

const snap: SettingsSnapshot = {
  maxSatinStitchMm: 8,
  runningDynamicStrength: 4,
  trimThresholdMm: 8,
  tieStitchMm: 0.7,
  machineSpeedSpm: 600,
};

type Compiled = { value: PackedPlan; seed: SharedSeed };

const openPorts: MessagePort[] = [];
afterEach(() => {
  for (const port of openPorts.splice(0)) port.close();
});

function compilePayload(project: object): StitchJobPayload {
  return { kind: 'compile', snap, project, options: { tieStitches: true } };
}

function counters(core: Core, name: string): CacheCounters | undefined {
  return core.cacheCounters().caches.find((cache) => cache.name === name);
}

function bytesOf(plan: PackedPlan): Uint8Array[] {
  return [new Uint8Array(plan.xy.buffer, plan.xy.byteOffset, plan.xy.byteLength), plan.commands];
}

let module: WebAssembly.Module;
beforeAll(async () => {
  module = await compileCoreWasm();
});

describe('the shared seed', () => {
  it('collected in one instance gives cache hits and a byte-equal plan in another', async () => {
    const worker = await loadCoreFromModule(module);
    const page = await loadCoreFromModule(module);
    const project = squaresDesign(worker, 12);
    const computed = worker.runStitchJob(compilePayload(project)) as Compiled;
    expect(computed.seed.items.length).toBeGreaterThanOrEqual(project.objects.length);
    expect(computed.seed.designTokens).toHaveLength(project.objects.length);

    page.resetCacheCounters();
    page.installSeed(computed.seed);
    const seeded = page.runStitchJob(compilePayload(project)) as Compiled;
    expect(bytesOf(seeded.value)).toEqual(bytesOf(computed.value));
    expect(seeded.value.meta).toEqual(computed.value.meta);
    expect(seeded.value.owners).toEqual(computed.value.owners);
    expect(counters(page, 'plan.items')).toMatchObject({ misses: 0 });
    expect(counters(page, 'plan.items')!.hits).toBeGreaterThanOrEqual(project.objects.length);
    expect(counters(page, 'plan.fillPlannings')?.misses ?? 0).toBe(0);
    expect(seeded.seed.items).toHaveLength(0);
  });

  it("reaches the page's core with every worker reply, and leaves the result", async () => {
    const page = await loadCoreFromModule(module);
    const client = new StitchWorkerClient({
      inWindow: false,
      core: async () => page,
      module: async () => module,
      createWorker: () => channelWorker(serveStitchWorker, openPorts),
    });
    const project = squaresDesign(page, 4);
    const handle = client.scheduler.submit('compile', 'k', compilePayload(project), Ground.Foreground);
    const result = (await handle.promise) as Record<string, unknown>;
    expect(result).not.toHaveProperty('seed');

    page.resetCacheCounters();
    page.compileProjectPlan(project, { tieStitches: true }, snap);
    expect(counters(page, 'plan.items')).toMatchObject({ misses: 0 });
  });

  it('is refused when malformed, and a page without a core still gets its result', async () => {
    const page = await loadCoreFromModule(module);
    expect(() => page.installSeed({ items: [['k', 3]] } as unknown as SharedSeed)).toThrow(/\[key, value\]|packed items/);
    const packed = page.runStitchJob({ kind: 'plan-heat', snap, plan: (page.runStitchJob(compilePayload(squaresDesign(page, 1))) as Compiled).value });
    const heat = unpackStitchJobResult('plan-heat', packed) as { cells: Map<string, number> };
    expect(heat.cells.size).toBeGreaterThan(0);
    expect(heat).not.toHaveProperty('seed');
  });
});
