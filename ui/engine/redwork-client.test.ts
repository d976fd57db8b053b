import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { SettingsSnapshot } from '../model/plan';
import type { DesignObject } from '../model/project';
import { CalculationError, type Core, loadCoreFromModule } from './core';
import { type RedworkEnvironment, bakeObjects, requestRedworkPreview, runRedworkWorker } from './redwork-client';
import { runRedworkJob, serveRedworkWorker } from './redwork-jobs';
import { channelWorker, squaresDesign } from './stitch-testing';
import { compileCoreWasm } from './testing';

const snap: SettingsSnapshot = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 };

let page: Core;
beforeAll(async () => {
  page = await loadCoreFromModule(await compileCoreWasm());
});

const openPorts: MessagePort[] = [];
afterEach(() => {
  for (const port of openPorts.splice(0)) port.close();
});

/** Redwork workers served by the real worker body over channels; `terminated` counts the ended ones. */
function channelEnvironment(overrides: Partial<RedworkEnvironment> = {}) {
  const state = { made: 0, terminated: 0 };
  const env: RedworkEnvironment = {
    inWindow: false,
    module: compileCoreWasm,
    core: async () => page,
    snapshot: () => snap,
    createWorker: () => {
      state.made += 1;
      return channelWorker((endpoint) => serveRedworkWorker(endpoint, loadCoreFromModule), openPorts, {
        terminated: () => {
          state.terminated += 1;
        },
      });
    },
    ...overrides,
  };
  return { env, state };
}

const crossing = {
  subpaths: [
    { closed: false, anchors: [{ p: { x: 0, y: 0 }, hIn: null, hOut: null, smooth: false }, { p: { x: 10, y: 0 }, hIn: null, hOut: null, smooth: false }] },
    { closed: false, anchors: [{ p: { x: 5, y: -5 }, hIn: null, hOut: null, smooth: false }, { p: { x: 5, y: 5 }, hIn: null, hOut: null, smooth: false }] },
  ],
};

describe('the redwork worker', () => {
  it('previews routes and bakes objects as the page does, one worker a request', async () => {
    const { env, state } = channelEnvironment();
    const preview = await requestRedworkPreview([crossing], 0.5, undefined, env);
    expect(preview).toEqual(runRedworkJob(page, { kind: 'preview', paths: [crossing], gapMm: 0.5 }));
    expect(preview[0]).toMatchObject({ componentCount: 1, jumpCount: 0, sourceLengthMm: 20 });

    const objects = squaresDesign(page, 2).objects;
    const baked = await bakeObjects(objects, undefined, undefined, env);
    expect(baked).toEqual(runRedworkJob(page, { kind: 'bake', objects, snap }));
    expect(baked[0]!.every((c) => c.cmd !== 'end' && c.cmd !== 'colorChange')).toBe(true);
    expect(state).toEqual({ made: 2, terminated: 2 });
  });

  it('names the failing object by id', async () => {
    const { env } = channelEnvironment();
    const [fill, line] = squaresDesign(page, 1).objects as [DesignObject, DesignObject];
    const [a, b] = fill.path.subpaths[0]!.anchors;
    const flat = { ...fill, id: 'flat', path: { subpaths: [{ closed: true, anchors: [a!, b!] }] } };
    const error = await bakeObjects([line, flat], undefined, ['line-id', 'flat-id'], env).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CalculationError);
    expect((error as CalculationError).diagnostic).toMatchObject({ objectIndex: 1, objectId: 'flat-id' });
  });

  it('aborting ends the worker and rejects with "cancelled"', async () => {
    const { env, state } = channelEnvironment();
    const controller = new AbortController();
    const running = runRedworkWorker({ kind: 'preview', paths: [crossing], gapMm: 0 }, controller.signal, env);
    controller.abort();
    await expect(running).rejects.toThrow('cancelled');
    expect(state.terminated).toBe(1);
    await expect(runRedworkWorker({ kind: 'preview', paths: [], gapMm: 0 }, controller.signal, env)).rejects.toThrow('cancelled');
    expect(state.made).toBe(1);
  });

  it('without workers: on the page outside a window, refused in one', async () => {
    const { env } = channelEnvironment({ createWorker: () => undefined });
    await expect(requestRedworkPreview([crossing], 0, undefined, env)).resolves.toHaveLength(1);
    await expect(requestRedworkPreview([crossing], 0, undefined, { ...env, inWindow: true })).rejects.toThrow('worker unavailable');
  });

  it('a bake fails when the settings changed while it ran', async () => {
    let calls = 0;
    const { env } = channelEnvironment({ snapshot: () => ({ ...snap, tieStitchMm: calls++ === 0 ? 0.7 : 0.9 }) });
    await expect(bakeObjects(squaresDesign(page, 1).objects, undefined, undefined, env)).rejects.toThrow('settings changed');
  });
});
