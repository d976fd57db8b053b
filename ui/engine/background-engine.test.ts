import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Core } from './core';

// A worker that fails as the test says, or answers.
const calls = vi.hoisted(() => ({ fail: null as Error | null, made: 0, terminated: 0 }));
vi.mock('./engine-client', () => ({
  startEngineWorker: () => {
    calls.made++;
    return {
      call: async (name: string) => {
        if (calls.fail) throw calls.fail;
        return `worker:${name}`;
      },
      terminate: () => void calls.terminated++,
    };
  },
}));

const core = { flattenPath: () => 'page' } as unknown as Core;

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
  Object.assign(calls, { fail: null, made: 0, terminated: 0 });
});

describe('work in the background engine', () => {
  it("runs on the page's core where there is no worker", async () => {
    vi.stubGlobal('Worker', undefined);
    const { inBackground } = await import('./background-engine');
    expect(await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).toBe('page');
  });

  it('keeps one worker, falls back to the page when it is gone and starts a fresh one next time', async () => {
    vi.stubGlobal('Worker', class {});
    const { inBackground } = await import('./background-engine');
    expect(await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).toBe('worker:flattenPath');
    expect(await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).toBe('worker:flattenPath');
    expect(calls.made).toBe(1);
    // The module under test was loaded afresh, with the error class of its own core module.
    const { CoreError } = await import('./core');
    calls.fail = new CoreError('the worker stopped', 'worker');
    expect(await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).toBe('page');
    expect(calls.terminated).toBe(1);
    calls.fail = null;
    await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1);
    expect(calls.made).toBe(2);
  });

  it.each([
    ['out of memory', 'facade'],
    ['core stopped: out of memory', 'abort'],
  ])('ends a worker whose core answered %s and starts a fresh one next time', async (message, stage) => {
    vi.stubGlobal('Worker', class {});
    const { inBackground } = await import('./background-engine');
    const { CoreError } = await import('./core');
    calls.fail = new CoreError(message, stage);
    expect(await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).toBe('page');
    expect(calls.terminated).toBe(1);
    calls.fail = null;
    expect(await inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).toBe('worker:flattenPath');
    expect(calls.made).toBe(2);
  });

  it("passes the operation's own failure on", async () => {
    vi.stubGlobal('Worker', class {});
    const { inBackground } = await import('./background-engine');
    calls.fail = new Error('the design has no objects');
    await expect(inBackground(core, 'flattenPath', { subpaths: [] }, 0.1)).rejects.toThrow('the design has no objects');
  });
});
