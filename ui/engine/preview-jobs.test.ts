import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Point } from '../model/path';
import type { SettingsSnapshot } from '../model/plan';
import type { DesignObject, Project } from '../model/project';
import { type Core, loadCoreFromModule } from './core';
import { Ground } from './job-scheduler';
import { type StitchJobPayload, runStitchJobInline } from './stitch-jobs';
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

interface Instances {
  readonly count: number;
  readonly segs: Float32Array;
  readonly cols: Float32Array;
  readonly depth: Float32Array;
  readonly ranges: Map<string, { start: number; count: number }>;
}

const openPorts: MessagePort[] = [];
afterEach(() => {
  for (const port of openPorts.splice(0)) port.close();
});

let module: WebAssembly.Module;
beforeAll(async () => {
  module = await compileCoreWasm();
});

/** A page core and a client whose worker runs the real worker body with a core of its own. */
async function pageAndWorker(): Promise<{ page: Core; client: StitchWorkerClient }> {
  const page = await loadCoreFromModule(module);
  const client = new StitchWorkerClient({
    inWindow: false,
    core: async () => page,
    module: async () => module,
    createWorker: () => channelWorker(serveStitchWorker, openPorts),
  });
  return { page, client };
}

/** The design's first fill, and a copy of it turned a quarter about (30, 0). */
function withTurnedCopy(project: Project): Project {
  const source = project.objects[0]!;
  const turn = (p: Point) => ({ x: 30 - p.y, y: p.x });
  const copy: DesignObject = {
    ...source,
    id: 'copy',
    path: {
      subpaths: source.path.subpaths.map((subpath) => ({
        ...subpath,
        anchors: subpath.anchors.map((anchor) => ({ ...anchor, p: turn(anchor.p) })),
      })),
    },
    stitchPlacement: [0, 1, -1, 0, 30, 0],
    symmetry: { linkId: 'k', sourceId: source.id, variant: 1 },
  };
  return { ...project, objects: [...project.objects, copy] };
}

const bytes = (array: Float32Array) => new Uint8Array(array.buffer, array.byteOffset, array.byteLength);

describe('the preview jobs', () => {
  it('"instances" answers the same buffers in the worker as on the page', async () => {
    const { page, client } = await pageAndWorker();
    const project = withTurnedCopy(squaresDesign(page, 3));
    const colors = Object.fromEntries(project.palette.map((thread) => [thread.id, thread.hex]));
    const payload: StitchJobPayload = { kind: 'instances', snap, objects: project.objects, colors };
    const worked = (await client.scheduler.submit('instances', 'i', payload, Ground.Foreground).promise) as Instances;
    const inline = runStitchJobInline(await loadCoreFromModule(module), payload) as Instances;

    expect(worked.count).toBeGreaterThan(100);
    expect(worked.segs).toBeInstanceOf(Float32Array);
    expect(worked.count).toBe(inline.count);
    for (const buffer of ['segs', 'cols', 'depth'] as const) expect(bytes(worked[buffer])).toEqual(bytes(inline[buffer]));
    expect([...worked.ranges]).toEqual([...inline.ranges]);
    expect([...worked.ranges.keys()]).toEqual(project.objects.map((object) => object.id));
    expect(worked).not.toHaveProperty('seed');

    const hidden = project.objects.map((object) => ({ ...object, visible: false }));
    const none = runStitchJobInline(page, { kind: 'instances', snap, objects: hidden, colors }) as Instances;
    expect(none.count).toBe(0);
    expect(none.segs).toHaveLength(0);
    expect(none.ranges.size).toBe(0);
  });

  it('"instance-misses" answers the runs the page would draw, and its seed completes copies on the page', async () => {
    const { page, client } = await pageAndWorker();
    const project = withTurnedCopy(squaresDesign(page, 2));
    const split = page.splitCachedPreviewRuns(project, snap);
    expect(split.missIdx).toEqual(project.objects.map((_, i) => i));

    const payload: StitchJobPayload = { kind: 'instance-misses', snap, objects: project.objects, missIdx: [0, 4] };
    const worked = (await client.scheduler.submit('instance-misses', 'm', payload, Ground.Foreground).promise) as {
      value: Point[][][];
    };
    const inline = runStitchJobInline(await loadCoreFromModule(module), payload) as { value: Point[][][] };
    expect(worked.value).toEqual(inline.value);
    expect(worked.value[0]).toEqual(page.previewRuns(project, 0, snap).runs);

    // The worker computed the copy through its source's frame; the reply's
    // seed gave the page that prototype, so a new copy of the same source
    // is drawn without asking again.
    page.clearPreviewCaches();
    page.resetCacheCounters();
    const again = page.splitCachedPreviewRuns(project, snap);
    expect(again.missIdx).not.toContain(4);
    expect(again.cached[4]).toEqual(worked.value[1]);
    const prototypes = page.cacheCounters().caches.find((cache) => cache.name === 'plan.prototypes');
    expect(prototypes?.hits).toBe(1);
  });
});
