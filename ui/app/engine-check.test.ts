import { describe, expect, it, vi } from 'vitest';
import type { Polyline } from '../model/path';
import { type Core, CoreError, loadCoreFromModule } from '../engine/core';
import { type EngineWorker, type EngineWorkerEndpoint, connectEngine } from '../engine/engine-client';
import type { MessageEndpoint } from '../engine/engine-protocol';
import { serveEngine } from '../engine/engine-service';
import { compileCoreWasm } from '../engine/testing';
import { type EngineCheckDeps, checkEngine } from './engine-check';

async function realPair(): Promise<{ page: Core; worker: EngineWorker; close(): void }> {
  const module = await compileCoreWasm();
  const { port1, port2 } = new MessageChannel();
  serveEngine(port2 as unknown as MessageEndpoint);
  return {
    page: await loadCoreFromModule(module),
    worker: connectEngine(port1 as unknown as EngineWorkerEndpoint, Promise.resolve(module)),
    close: () => port1.close(),
  };
}

function fakeWorker(answer: () => Promise<Polyline[]>): EngineWorker {
  return { call: answer as EngineWorker['call'], terminate: vi.fn() };
}

describe('checkEngine', () => {
  it('records "ready" when the page and the worker agree, and stops the worker', async () => {
    const { page, worker, close } = await realPair();
    const terminate = vi.spyOn(worker, 'terminate');
    const target = { dataset: { engineError: 'from an earlier check' } as DOMStringMap };

    await checkEngine(target, { loadPageCore: async () => page, startWorker: () => worker });
    close();
    expect(target.dataset).toEqual({ engine: 'ready' });
    expect(terminate).toHaveBeenCalled();
  });

  const unitLine: Polyline = { closed: false, points: [{ x: 0, y: 0 }, { x: 1, y: 0 }] };

  it.each<[string, () => Partial<EngineCheckDeps>, RegExp]>([
    [
      'the worker answers differently',
      () => ({ startWorker: () => fakeWorker(async () => [unitLine]) }),
      /differently/,
    ],
    [
      'the worker fails',
      () => ({ startWorker: () => fakeWorker(() => Promise.reject(new CoreError('the engine worker failed', 'worker'))) }),
      /^the engine worker failed$/,
    ],
    [
      'the page core does not load',
      () => ({ loadPageCore: () => Promise.reject(new CoreError('answered 404', 'load')) }),
      /^answered 404$/,
    ],
  ])('records "failed" with the reason when %s', async (_, override, reason) => {
    const page = await loadCoreFromModule(await compileCoreWasm());
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const deps: EngineCheckDeps = {
      loadPageCore: async () => page,
      startWorker: () => fakeWorker(async () => [unitLine]),
      ...override(),
    };
    const target = { dataset: {} as DOMStringMap };

    await checkEngine(target, deps);
    consoleError.mockRestore();
    expect(target.dataset.engine).toBe('failed');
    expect(target.dataset.engineError).toMatch(reason);
  });
});
