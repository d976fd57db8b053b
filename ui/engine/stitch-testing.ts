// For the stitch and redwork workers' tests and benchmarks: a grid of
// filled squares with a running outline each, as many and as large as asked
// for, and workers served over a message channel on the test's own thread.

import type { Path } from '../model/path';
import type { DesignObject, Project } from '../model/project';
import type { Core } from './core';
import type { MessageEndpoint } from './engine-protocol';
import type { StitchWorkerLike } from './stitch-worker-client';

function squarePath(x: number, y: number, size: number): Path {
  const corner = (px: number, py: number) => ({ p: { x: px, y: py }, hIn: null, hOut: null, smooth: false });
  return {
    subpaths: [
      { closed: true, anchors: [corner(x, y), corner(x + size, y), corner(x + size, y + size), corner(x, y + size)] },
    ],
  };
}

/** `count` filled squares in rows of ten, 4 mm apart, each followed by its outline in the second colour. */
export function squaresDesign(core: Core, count: number, sizeMm = 8): Project {
  const base = core.newProject();
  const [first, second] = base.palette;
  const fill = core.defaultStitchParams('fill');
  const running = core.defaultStitchParams('running');
  const objects: DesignObject[] = [];
  for (let i = 0; i < count; i++) {
    const pitch = sizeMm + 4;
    const path = squarePath(-60 + (i % 10) * pitch, -60 + Math.floor(i / 10) * pitch, sizeMm);
    const common = { path, visible: true, locked: false };
    objects.push({ ...common, id: `fill-${i}`, name: `Fill ${i}`, colorId: first!.id, params: fill });
    objects.push({ ...common, id: `line-${i}`, name: `Line ${i}`, colorId: (second ?? first)!.id, params: running });
  }
  return { ...base, objects };
}

/** What a test may watch of a worker served over a channel. */
export interface ChannelWorkerHooks {
  /** Every message the page posts, before it goes. Answer false to swallow it. */
  posted?(message: unknown): boolean | void;
  replied?(message: unknown): void;
  terminated?(): void;
}

/**
 * A worker whose body (`serve`) runs on the other end of a message channel
 * on this thread: the page's side of it as the clients see a Worker.
 * `ports` collects both ends so that the test can close them.
 */
export function channelWorker(
  serve: (endpoint: MessageEndpoint) => void,
  ports: MessagePort[],
  hooks: ChannelWorkerHooks = {},
): StitchWorkerLike & { fail(): void } {
  const { port1, port2 } = new MessageChannel();
  ports.push(port1, port2);
  serve(port2 as unknown as MessageEndpoint);
  const errors: ((event: Event) => void)[] = [];
  return {
    postMessage(message: unknown, transfer?: Transferable[]) {
      if (hooks.posted?.(message) === false) return;
      port1.postMessage(message, transfer ?? []);
    },
    addEventListener(type: 'message' | 'error', listener: (event: never) => void) {
      if (type === 'error') {
        errors.push(listener as (event: Event) => void);
        return;
      }
      port1.addEventListener('message', (event) => {
        hooks.replied?.(event.data);
        (listener as (event: MessageEvent) => void)(event);
      });
    },
    terminate() {
      hooks.terminated?.();
      port1.close();
    },
    fail() {
      for (const listener of errors) listener(new Event('error'));
    },
  };
}
