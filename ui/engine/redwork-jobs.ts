// The redwork worker: one short-lived worker per request, holding its own
// core, for redwork route previews and for turning objects into stitches
// ("bake"). Its first message carries the page's compiled core, its second
// the request; it answers once and is ended.
//
//   const routes = await requestRedworkPreview(paths, 0.5, signal);
//   const stitches = await bakeObjects(objects, signal, ids);

import type { Path, Point } from '../model/path';
import type { Diagnostic, PackedPlan, SettingsSnapshot, StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';
import type { Core } from './core';
import type { MessageEndpoint } from './engine-protocol';
import { unpackStitchPlan } from './operations/plan';
import { failureReply, resultTransfers } from './stitch-jobs';

export type RedworkRequest =
  | { readonly kind: 'preview'; readonly paths: readonly Path[]; readonly gapMm: number }
  | { readonly kind: 'bake'; readonly objects: readonly DesignObject[]; readonly snap: SettingsSnapshot };

export interface RedworkRoutePreview {
  readonly starts: Point[];
  readonly connectors: Point[][];
  readonly jumpCount: number;
  readonly sourceLengthMm: number;
  readonly routeLengthMm: number;
  readonly componentCount: number;
}

export type RedworkReply =
  | { readonly ok: true; readonly value: unknown }
  | { readonly ok: false; readonly error: string; readonly diagnostic?: Diagnostic };

/** The request on `core`, its "bake" plans still packed (as the worker posts them). */
export function runRedworkJobPacked(core: Core, request: RedworkRequest): unknown {
  return core.runRedworkJob(request);
}

/** The value callers use: "bake" gives each object's stitch commands. */
export function unpackRedworkResult(kind: RedworkRequest['kind'], value: unknown): unknown {
  if (kind === 'bake') return (value as PackedPlan[]).map((packed) => unpackStitchPlan(packed).stitches);
  return value;
}

/** Runs the request on the page's core, where there is no worker facility and no window. */
export function runRedworkJob(core: Core, request: RedworkRequest): RedworkRoutePreview[] | StitchCommand[][] {
  return unpackRedworkResult(request.kind, runRedworkJobPacked(core, request)) as RedworkRoutePreview[] | StitchCommand[][];
}

/** The worker's body: the module first, then one request and one reply. */
export function serveRedworkWorker(endpoint: MessageEndpoint, load: (module: WebAssembly.Module) => Promise<Core>): void {
  let core: Promise<Core> | undefined;
  endpoint.addEventListener('message', (event) => {
    if (!core) {
      const module = (event.data as { module?: unknown } | undefined)?.module;
      core = module instanceof WebAssembly.Module ? load(module) : Promise.reject(new Error('no compiled core'));
      core.catch(() => {});
      return;
    }
    const request = event.data as RedworkRequest;
    void core.then(
      (loaded) => {
        let reply: RedworkReply;
        try {
          reply = { ok: true, value: runRedworkJobPacked(loaded, request) };
        } catch (error) {
          reply = redworkFailure(error);
        }
        endpoint.postMessage(reply, reply.ok ? resultTransfers(reply.value) : []);
      },
      (error: unknown) => endpoint.postMessage(redworkFailure(error)),
    );
  });
}

function redworkFailure(error: unknown): RedworkReply {
  const { error: message, diagnostic } = failureReply(0, error) as { error: string; diagnostic?: Diagnostic };
  return diagnostic ? { ok: false, error: message, diagnostic } : { ok: false, error: message };
}
