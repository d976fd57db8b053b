import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Path } from '../model/path';
import type { Diagnostic } from '../model/plan';
import type { DesignObject, Project } from '../model/project';
import { CalculationError, type Core, CoreError, loadCoreFromModule } from './core';
import { type EngineWorker, type EngineWorkerEndpoint, connectEngine } from './engine-client';
import type { EngineReply, EngineRequest, MessageEndpoint } from './engine-protocol';
import { serveEngine } from './engine-service';
import { ownerRanges } from './operations/plan';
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

let page: Core;
beforeAll(async () => {
  page = await loadCoreFromModule(await compileCoreWasm());
});

/**
 * The worker's service on one end of a channel, the client on the other, as
 * on the page; `requests` are the calls the client posted.
 */
function engineOverChannel(module: Promise<WebAssembly.Module> = compileCoreWasm()): {
  engine: EngineWorker;
  requests: EngineRequest[];
} {
  const { port1, port2 } = new MessageChannel();
  openPorts.push(port1, port2);
  serveEngine(port2 as unknown as MessageEndpoint);
  const requests: EngineRequest[] = [];
  const endpoint = {
    postMessage(message: unknown, transfer?: Transferable[]) {
      if (message !== null && typeof message === 'object' && 'request' in message) requests.push(message as EngineRequest);
      port1.postMessage(message, transfer ?? []);
    },
    addEventListener: port1.addEventListener.bind(port1),
  };
  return { engine: connectEngine(endpoint as unknown as EngineWorkerEndpoint, module), requests };
}

/** What the call threw; fails the test when it threw nothing. */
function thrownBy(call: () => unknown): unknown {
  try {
    call();
  } catch (error) {
    return error;
  }
  return expect.unreachable('the call did not fail');
}

describe('engine worker over a message channel', () => {
  it('answers every call with its own result, the same as the page core', async () => {
    const { engine } = engineOverChannel();
    const [coarse, fine, key] = await Promise.all([
      engine.call('flattenPath', curve, 0.5),
      engine.call('flattenPath', curve, 0.01),
      engine.call('pathKey', curve),
    ]);
    expect(coarse).toEqual(page.flattenPath(curve, 0.5));
    expect(fine).toEqual(page.flattenPath(curve, 0.01));
    expect(key).toBe(page.pathKey(curve));
  });

  it("rejects a call that core refuses with core's message and stage, and serves the next", async () => {
    const { engine } = engineOverChannel();
    const expected = thrownBy(() => page.flattenPath(broken, 0.1)) as CoreError;
    await expect(engine.call('flattenPath', broken, 0.1)).rejects.toMatchObject({
      name: 'CoreError',
      message: expected.message,
      stage: expected.stage,
    });
    await expect(engine.call('pathKey', curve)).resolves.toBe(page.pathKey(curve));
  });

  it('fails every call with a load error when the posted module cannot start', async () => {
    const empty = new WebAssembly.Module(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
    const { engine } = engineOverChannel(Promise.resolve(empty));
    for (const call of [engine.call('pathKey', curve), engine.call('flattenPath', curve, 0.1)]) {
      await expect(call).rejects.toMatchObject({ name: 'CoreError', stage: 'load' });
    }
  });

  it('refuses a name that is no operation of core without posting it', async () => {
    const { engine, requests } = engineOverChannel();
    const unknownOp = engine.call('explode' as 'pathKey', curve);
    await expect(unknownOp).rejects.toMatchObject({ name: 'CoreError', stage: 'facade', message: 'unknown operation explode' });
    expect(requests).toEqual([]);
  });
});

describe('the engine service', () => {
  /** Posts init and the requests to a served port; resolves with the replies in order. */
  async function serve(...requests: unknown[]): Promise<EngineReply[]> {
    const { port1, port2 } = new MessageChannel();
    openPorts.push(port1, port2);
    serveEngine(port2 as unknown as MessageEndpoint);
    const replies: EngineReply[] = [];
    const done = new Promise<void>((resolve) => {
      port1.addEventListener('message', (event) => {
        replies.push(event.data as EngineReply);
        if (replies.length === requests.length) resolve();
      });
    });
    port1.postMessage({ module: await compileCoreWasm() });
    for (const request of requests) port1.postMessage(request);
    await done;
    return replies;
  }

  it("hands requests to core as they are and answers core's failures as data, then serves the next", async () => {
    const [unknown, malformed, answered] = await serve(
      { id: 1, name: 'explode', request: '{"args":[]}', buffers: [] },
      { id: 2, name: 42, request: '{"args":[]}', buffers: [] },
      { id: 3, name: 'settingsKey', request: '{"args":[{}]}', buffers: [] },
    );
    expect(unknown).toMatchObject({ id: 1, answer: { ok: false } });
    expect(JSON.parse((unknown as { answer: { error: string } }).answer.error)).toEqual({
      message: 'unknown operation explode',
      stage: 'facade',
    });
    expect(malformed).toEqual({ id: 2, failure: { message: 'a request of the engine worker is malformed', stage: 'worker' } });
    expect(answered).toMatchObject({ id: 3, answer: { ok: true, value: '"8|4|8|0.7|600"', buffers: [] } });
  });
});

function line(id: string, x: number): DesignObject {
  return {
    id,
    name: `Line ${id}`,
    path: {
      subpaths: [
        {
          closed: false,
          anchors: [
            { p: { x, y: 0 }, hIn: null, hOut: null, smooth: false },
            { p: { x: x + 10, y: 5 }, hIn: null, hOut: null, smooth: false },
          ],
        },
      ],
    },
    colorId: 'th-red',
    params: { mode: 'running', stitchLenMm: 2.5 },
    visible: true,
    locked: false,
  };
}

/** The wire value of the first argument of a posted request. */
function firstArgument(request: EngineRequest): Record<string, unknown> {
  return (JSON.parse(request.request) as { args: Record<string, unknown>[] }).args[0]!;
}

const REF = '\u0000r';
const NEW = '\u0000n';
const VALUE = '\u0000v';

interface PlanCase {
  readonly name: string;
  readonly args: readonly [Project, object, object];
  readonly error?: string;
  readonly diagnostic?: Diagnostic;
}

const planCases = (
  JSON.parse(readFileSync(new URL('../../core/tests/data/plan_cases.json', import.meta.url), 'utf8')) as {
    readonly cases: readonly PlanCase[];
  }
).cases;

describe('a compile in a worker keeps identity and diagnostics', () => {
  const project = (): Project => ({ ...page.newProject(), objects: [line('a', 0), line('b', 20), line('c', 40)] });

  it('answers the records it shares with the request as the very objects the page sent', async () => {
    const { engine } = engineOverChannel();
    const sent = project();
    const normalized = await engine.call('normalizeProject', sent);
    expect(normalized).toBe(sent);
    const renamed = await engine.call('normalizeProject', { ...normalized, designName: '  Rose ' });
    expect(renamed.designName).toBe('Rose');
    expect(renamed.objects).toBe(sent.objects);
    expect(renamed.palette).toBe(sent.palette);

    const plan = await engine.call('compileProjectPlan', renamed);
    const onPage = page.compileProjectPlan(renamed);
    expect(JSON.stringify(plan)).toBe(JSON.stringify(onPage));
    expect(ownerRanges(plan)).toEqual(ownerRanges(onPage));
  });

  it('sends only the edited object when the project is compiled again', async () => {
    const { engine, requests } = engineOverChannel();
    const first = project();
    await engine.call('compileProjectPlan', first);
    const edited = { ...first.objects[1]!, name: 'Moved line' };
    const second = { ...first, objects: [first.objects[0]!, edited, first.objects[2]!] };
    await engine.call('compileProjectPlan', second);

    const wire = firstArgument(requests[1]!);
    const content = wire[VALUE] as Record<string, Record<string, unknown>>;
    expect(Object.keys(content.palette!)).toEqual([REF]);
    const objects = content.objects![VALUE] as Record<string, unknown>[];
    expect(Object.keys(objects[0]!)).toEqual([REF]);
    expect(Object.keys(objects[2]!)).toEqual([REF]);
    const object = objects[1]![VALUE] as Record<string, unknown>;
    expect(object.name).toBe('Moved line');
    // Even the edited object's path is the one core already holds.
    expect(Object.keys(object.path as object)).toEqual([REF]);
    expect(requests[1]!.request).not.toContain('Line a');
  });

  it('releases the second number of a record that two calls in flight both sent', async () => {
    const { engine, requests } = engineOverChannel();
    const sent = project();
    await Promise.all([engine.call('normalizeProject', sent), engine.call('normalizeProject', sent)]);
    const [numberA, numberB] = requests.map((request) => firstArgument(request)[NEW]);
    expect(numberA).not.toBe(numberB);
    await engine.call('normalizeProject', sent);
    const third = JSON.parse(requests[2]!.request) as { args: Record<string, unknown>[]; release?: number[] };
    expect(third.args[0]).toEqual({ [REF]: numberA });
    expect(third.release).toContain(numberB);
  });

  it('starts a worker connected anew with an empty wire, sending every record again', async () => {
    const sent = project();
    const before = engineOverChannel();
    await before.engine.call('normalizeProject', sent);
    before.engine.terminate();
    const after = engineOverChannel();
    await expect(after.engine.call('normalizeProject', sent)).resolves.toBe(sent);
    expect(Object.keys(firstArgument(after.requests[0]!))).toEqual([NEW, VALUE]);
  });

  it('fails a compile with the CalculationError and diagnostic the page would raise', async () => {
    const failing = planCases.find((c) => c.diagnostic?.messageKey !== undefined)!;
    const { engine } = engineOverChannel();
    const onPage = thrownBy(() => page.compileProjectPlan(...failing.args)) as CalculationError;
    const inWorker = await engine.call('compileProjectPlan', ...failing.args).then(
      () => expect.unreachable('the worker compiled a failing project'),
      (error: unknown) => error,
    );
    expect(inWorker).toBeInstanceOf(CalculationError);
    expect((inWorker as CalculationError).message).toBe(failing.error);
    expect((inWorker as CalculationError).diagnostic).toEqual(failing.diagnostic);
    expect((inWorker as CalculationError).diagnostic).toEqual(onPage.diagnostic);
    await expect(engine.call('settingsKey', {})).resolves.toBe(page.settingsKey({}));
  });
});

/** A worker stand-in that never answers, so only the client's own failure paths can settle calls. */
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
  it('fails calls without posting anything when the page could not compile the module', async () => {
    const worker = new SilentWorker();
    const engine = connectEngine(worker as unknown as EngineWorkerEndpoint, Promise.reject(new CoreError('answered 404', 'load')));

    await expect(engine.call('pathKey', curve)).rejects.toMatchObject({ message: 'answered 404', stage: 'load' });
    await expect(engine.call('pathKey', curve)).rejects.toMatchObject({ stage: 'load' });
    expect(worker.posted).toEqual([]);
  });

  it.each<[string, (worker: SilentWorker, engine: EngineWorker) => void]>([
    ['the worker reports an error', (worker) => worker.dispatchEvent(new Event('error'))],
    ['a reply cannot be read', (worker) => worker.dispatchEvent(new Event('messageerror'))],
    ['the page stops the worker', (_, engine) => engine.terminate()],
  ])('rejects open and later calls when %s', async (_, stop) => {
    const worker = new SilentWorker();
    const module = await compileCoreWasm();
    const engine = connectEngine(worker as unknown as EngineWorkerEndpoint, Promise.resolve(module));
    const open = engine.call('pathKey', curve);
    await settle();
    expect(worker.posted).toHaveLength(2);

    stop(worker, engine);
    await expect(open).rejects.toMatchObject({ name: 'CoreError', stage: 'worker' });
    await expect(engine.call('pathKey', curve)).rejects.toMatchObject({ stage: 'worker' });
    expect(worker.posted[0]).toEqual({ module });
    expect(worker.posted).toHaveLength(2);
  });
});
