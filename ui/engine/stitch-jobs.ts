// The messages of the stitch worker and the page's side of its dispatch.
//
// A job is a payload {kind, snap, …}; core runs it (runStitchJob) the same
// way in the worker and on the page, answering plans packed. The worker
// posts that packed result with its buffers moved; the page turns it into
// what callers use with unpackStitchJobResult:
//
//   worker.postMessage({ id, payload });             // page → worker
//   // ← { id, ok: true, kind, result } | { id, ok: false, error, diagnostic? }
//   const value = unpackStitchJobResult(reply.kind, reply.result);
//
// Where there is neither a worker nor a window (tests, scripts),
// runStitchJobInline runs the same dispatch on the page's core.

import type { Point } from '../model/path';
import type { Diagnostic, PackedPlan, SettingsSnapshot, StitchPlan } from '../model/plan';
import { CalculationError, type Core } from './core';
import type { PackedRuns, SharedSeed } from './operations/jobs';
import { unpackStitchPlan } from './operations/plan';

export type StitchJobKind =
  | 'compile'
  | 'canonical-plan'
  | 'analyze'
  | 'plan-heat'
  | 'counts'
  | 'footprints'
  | 'satin-styles'
  | 'live-bake'
  | 'joined-preview'
  | 'instances'
  | 'instance-misses'
  | 'ith-seam'
  | 'ith-front'
  | 'ith-cut'
  | 'ith-envelope'
  | 'ith-zip'
  | 'ith-package';

export interface StitchJobPayload {
  readonly kind: StitchJobKind;
  readonly snap: SettingsSnapshot;
  readonly [field: string]: unknown;
}

export interface StitchJobRequest {
  readonly id: number;
  readonly payload: StitchJobPayload;
}

export type StitchJobReply =
  | { readonly id: number; readonly ok: true; readonly kind: StitchJobKind; readonly result: unknown }
  | { readonly id: number; readonly ok: false; readonly error: string; readonly diagnostic?: Diagnostic };

export type { PackedRuns, SharedSeed } from './operations/jobs';

/** The five settings joined by "|", part of every cache and job key. */
export function settingsKeyOf(snap: SettingsSnapshot): string {
  return [
    snap.maxSatinStitchMm,
    snap.runningDynamicStrength,
    snap.trimThresholdMm,
    snap.tieStitchMm,
    snap.machineSpeedSpm,
  ].join('|');
}

/** The buffers of every typed array in a result, once each, for the reply's transfer list. */
export function resultTransfers(result: unknown): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  const seen = new Set<object>();
  const visit = (value: unknown): void => {
    if (value === null || typeof value !== 'object' || seen.has(value)) return;
    seen.add(value);
    if (ArrayBuffer.isView(value)) {
      if (value.buffer instanceof ArrayBuffer) buffers.add(value.buffer);
      return;
    }
    for (const item of Array.isArray(value) ? value : Object.values(value)) visit(item);
  };
  visit(result);
  return [...buffers];
}

/** The job's failure as the reply carries it: the message, and the diagnostic of an engine failure. */
export function failureReply(id: number, error: unknown): StitchJobReply {
  const message = error instanceof Error ? error.message : String(error);
  if (error instanceof CalculationError) return { id, ok: false, error: message, diagnostic: error.diagnostic };
  return { id, ok: false, error: message };
}

/** Runs the job on `core` as the worker does and answers the unpacked result. */
export function runStitchJobInline(core: Core, payload: StitchJobPayload): unknown {
  return unpackStitchJobResult(payload.kind, core.runStitchJob(payload));
}

export function unpackRuns(packed: PackedRuns | readonly (readonly Point[])[]): Point[][] {
  if (Array.isArray(packed)) return packed.map((run) => [...run]);
  const { xy, offsets } = packed as PackedRuns;
  const runs: Point[][] = [];
  for (let i = 0; i + 1 < offsets.length; i++) {
    const run: Point[] = [];
    for (let k = offsets[i]!; k < offsets[i + 1]!; k++) run.push({ x: xy[2 * k]!, y: xy[2 * k + 1]! });
    runs.push(run);
  }
  return runs;
}

interface Fields {
  readonly [field: string]: unknown;
}

const plans = (list: unknown): StitchPlan[] => (list as PackedPlan[]).map(unpackStitchPlan);

/**
 * The result callers use: plans unpacked with their owner ranges, packed
 * runs as point lists, cell and range lists as maps. "instance-misses"
 * also takes the plain run lists the page itself may give. A reply's seed
 * goes into `page`'s caches (when given) and leaves the result, so the
 * page finds what the worker computed.
 */
export function unpackStitchJobResult(kind: StitchJobKind, result: unknown, page?: Core): unknown {
  return unpackFields(kind, withoutSeed(result, page));
}

/**
 * The two halves of unpackStitchJobResult, for a caller that lets the page
 * run between them: the seed into `page`'s caches, answering the rest; then
 * that rest unpacked.
 */
export function installReplySeed(result: unknown, page: Core | undefined): unknown {
  return withoutSeed(result, page);
}

export function unpackSeedlessResult(kind: StitchJobKind, rest: unknown): unknown {
  return unpackFields(kind, rest);
}

function withoutSeed(result: unknown, page: Core | undefined): unknown {
  if (result === null || typeof result !== 'object' || Array.isArray(result) || !('seed' in result)) return result;
  const { seed, ...rest } = result as Fields & { seed: SharedSeed };
  // The seed only spares work: a page that cannot take it computes again.
  try {
    page?.installSeed(seed);
  } catch {
    // nothing is lost but the saving
  }
  return rest;
}

function unpackFields(kind: StitchJobKind, result: unknown): unknown {
  const r = result as Fields;
  switch (kind) {
    case 'compile':
    case 'canonical-plan':
      return { ...r, value: unpackStitchPlan(r.value as PackedPlan) };
    case 'live-bake':
      return { ...r, value: plans(r.value) };
    case 'joined-preview':
      return { ...r, plans: plans(r.plans) };
    case 'plan-heat':
      return { ...r, cells: new Map(r.cells as [string, number][]) };
    case 'instances':
      return { ...r, ranges: new Map(r.ranges as [string, { start: number; count: number }][]) };
    case 'instance-misses':
      return { ...r, value: (r.value as PackedRuns[]).map(unpackRuns) };
    case 'ith-seam':
    case 'ith-envelope':
      return unpackRuns(result as PackedRuns);
    case 'ith-front':
    case 'ith-cut':
      return { ...r, rings: unpackRuns(r.rings as PackedRuns) };
    case 'ith-package':
      return {
        ...r,
        frames: (r.frames as Fields[]).map((frame) => ({ ...frame, plan: unpackStitchPlan(frame.plan as PackedPlan) })),
      };
    default:
      return result;
  }
}
