// Round trips of stitch jobs: through the stitch worker's body over a
// message channel (the payload cloned, the result's buffers moved, the plan
// unpacked on this side) against the same job on this thread's core. Both
// ends of the channel live on one thread here, so the figures hold the
// messaging and unpacking but no thread hop; ui/e2e/stitch-worker.e2e.test.ts
// measures a real worker in chromium.
// Run with: npx vitest bench --run bench/stitch-jobs.bench.ts
import { bench, describe } from 'vitest';
import type { PackedPlan, SettingsSnapshot } from '../model/plan';
import { loadCoreFromModule } from '../engine/core';
import { Ground } from '../engine/job-scheduler';
import { unpackStitchPlan } from '../engine/operations/plan';
import { type StitchJobPayload, runStitchJobInline } from '../engine/stitch-jobs';
import { channelWorker, squaresDesign } from '../engine/stitch-testing';
import { StitchWorkerClient } from '../engine/stitch-worker-client';
import { serveStitchWorker } from '../engine/stitch-worker-service';
import { compileCoreWasm } from '../engine/testing';

const snap: SettingsSnapshot = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 };
const core = await loadCoreFromModule(await compileCoreWasm());
const worker = channelWorker(serveStitchWorker, []);
let made = false;
const client = new StitchWorkerClient({
  createWorker: () => (made ? undefined : ((made = true), worker)),
  module: compileCoreWasm,
  inWindow: false,
  core: async () => core,
});

// 90 filled squares with their outlines: about 40,000 commands.
const design = { ...squaresDesign(core, 90, 16), hoop: { name: 'Large', widthMm: 400, heightMm: 400 } };
const empty: StitchJobPayload = { kind: 'counts', snap, objects: [] };
const compile: StitchJobPayload = { kind: 'compile', snap, project: design, options: { tieStitches: true } };
const packed = (core.runStitchJob(compile) as { value: PackedPlan }).value;
console.log(`plan of ${packed.commands.length} commands`);

let round = 0;
async function viaWorker(payload: StitchJobPayload) {
  const handle = client.scheduler.submit(payload.kind, `bench-${round++}`, payload, Ground.Foreground);
  await handle.promise;
  handle.release();
}

describe('empty job round trip', () => {
  bench('through the worker body', () => viaWorker(empty));
  bench('inline', () => {
    runStitchJobInline(core, empty);
  });
});

describe('40,000-command plan', () => {
  bench('through the worker body: compile, move, unpack', () => viaWorker(compile));
  bench('inline: compile, unpack', () => {
    runStitchJobInline(core, compile);
  });
  bench('unpack alone', () => {
    unpackStitchPlan(packed);
  });
});
