import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Path } from '../model/path';
import { CoreError, loadCoreFromModule } from './core';
import { type EngineWorker, type EngineWorkerEndpoint, connectEngine } from './engine-client';
import type { MessageEndpoint } from './engine-protocol';
import { serveEngine } from './engine-service';
import { compileCoreWasm } from './testing';

const curve: Path = {
  subpaths: [
    {
      closed: true,
      anchors: [
        { p: { x: 0, y: 0 }, hIn: null, hOut: { x: 2, y: -6 }, smooth: false },
        { p: { x: 9, y: 1 }, hIn: { x: 7, y: -6 }, hOut: null, smooth: false },
        { p: { x: 4, y: 7 }, hIn: null, hOut: null, smooth: true },
      ],
    },
  ],
};
const broken = { subpaths: [{ closed: false, anchors: [{ p: { x: 'a', y: 0 } }] }] } as unknown as Path;

const openPorts: MessagePort[] = [];
afterEach(() => {
  for (const port of openPorts.splice(0)) port.close();
});

/** The worker's service on one end of a channel, the client on the other, as on the page. */
function engineOverChannel(module: Promise<WebAssembly.Module>): EngineWorker {
  const { port1, port2 } = new MessageChannel();
  openPorts.push(port1, port2);
  serveEngine(port2 as unknown as MessageEndpoint);
  return connectEngine(port1 as unknown as EngineWorkerEndpoint, module);
}

describe('engine worker over a message channel', () => {
  it('answers every request with its own result, the same as the page core', async () => {
    const module = await compileCoreWasm();
    const page = await loadCoreFromModule(module);
    const engine = engineOverChannel(Promise.resolve(module));

    const [coarse, fine, key, version] = await Promise.all([
      engine.request('flattenPath', { path: curve, tolerance: 0.5 }),
      engine.request('flattenPath', { path: curve, tolerance: 0.01 }),
      engine.request('pathKey', { path: curve }),
      engine.request('coreVersion', {}),
    ]);
    expect(coarse).toEqual(page.flattenPath(curve, 0.5));
    expect(fine).toEqual(page.flattenPath(curve, 0.01));
    expect(key).toBe(page.pathKey(curve));
    expect(version).toBe(page.version);
  });

  it('rejects a request that core refuses with core\'s message and stage, and serves the next', async () => {
    const module = await compileCoreWasm();
    const page = await loadCoreFromModule(module);
    const engine = engineOverChannel(Promise.resolve(module));

    const expected = (() => {
      try {
        page.flattenPath(broken, 0.1);
      } catch (error) {
        return error as CoreError;
      }
      throw new Error('core accepted a non-numeric coordinate');
    })();
    await expect(engine.request('flattenPath', { path: broken, tolerance: 0.1 })).rejects.toMatchObject({
      name: 'CoreError',
      message: expected.message,
      stage: expected.stage,
    });
    await expect(engine.request('pathKey', { path: curve })).resolves.toBe(page.pathKey(curve));
  });

  it('fails every request with a load error when the posted module cannot start', async () => {
    const empty = new WebAssembly.Module(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
    const engine = engineOverChannel(Promise.resolve(empty));

    const requests = [
      engine.request('coreVersion', {}),
      engine.request('flattenPath', { path: curve, tolerance: 0.1 }),
    ];
    for (const request of requests) {
      await expect(request).rejects.toMatchObject({ name: 'CoreError', stage: 'load' });
    }
  });

  it('answers an unknown operation with an error instead of failing the worker', async () => {
    const engine = engineOverChannel(compileCoreWasm());
    const unknownOp = engine.request('explode' as 'coreVersion', {});
    await expect(unknownOp).rejects.toMatchObject({ stage: 'worker', message: 'unknown operation explode' });
    await expect(engine.request('coreVersion', {})).resolves.toBeTypeOf('string');
  });
});

/** A worker stand-in that never answers, so only the client's own failure paths can settle requests. */
class SilentWorker extends EventTarget {
  readonly posted: unknown[] = [];
  readonly terminate = vi.fn();
  postMessage(message: unknown): void {
    this.posted.push(message);
  }
}

/** Lets every pending promise continuation run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('engine client failures', () => {
  it('fails requests without posting anything when the page could not compile the module', async () => {
    const worker = new SilentWorker();
    const engine = connectEngine(worker as unknown as EngineWorkerEndpoint, Promise.reject(new CoreError('answered 404', 'load')));

    await expect(engine.request('coreVersion', {})).rejects.toMatchObject({ message: 'answered 404', stage: 'load' });
    await expect(engine.request('coreVersion', {})).rejects.toMatchObject({ stage: 'load' });
    expect(worker.posted).toEqual([]);
  });

  it.each<[string, (worker: SilentWorker, engine: EngineWorker) => void]>([
    ['the worker reports an error', (worker) => worker.dispatchEvent(new Event('error'))],
    ['a reply cannot be read', (worker) => worker.dispatchEvent(new Event('messageerror'))],
    ['the page stops the worker', (_, engine) => engine.terminate()],
  ])('rejects open and later requests when %s', async (_, stop) => {
    const worker = new SilentWorker();
    const module = await compileCoreWasm();
    const engine = connectEngine(worker as unknown as EngineWorkerEndpoint, Promise.resolve(module));
    const open = engine.request('pathKey', { path: curve });
    await settle();
    expect(worker.posted).toHaveLength(2);

    stop(worker, engine);
    await expect(open).rejects.toMatchObject({ name: 'CoreError', stage: 'worker' });
    await expect(engine.request('coreVersion', {})).rejects.toMatchObject({ stage: 'worker' });
    expect(worker.posted[0]).toEqual({ module });
    expect(worker.posted).toHaveLength(2);
  });
});
