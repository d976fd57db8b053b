// The stitch jobs of core: one dispatch that the stitch worker and the page
// run alike (see stitch-jobs.ts), and the redwork worker's requests. Their
// answers keep plans packed, so a worker can move the buffers to the page.

import type { OperationTable } from './bridge';

/** Point lists for transfer: x, y pairs and n + 1 run offsets from 0. */
export interface PackedRuns {
  readonly xy: Float64Array;
  readonly offsets: Uint32Array;
}

/**
 * What one request stored in an engine copy's run caches, by cache key:
 * the runs of symmetric copies' sources, plan items (their runs packed,
 * each item naming its run by index) and objects compiled alone, and the
 * object keys of the last design compiled.
 */
export interface SharedSeed {
  readonly prototypes: readonly (readonly [string, PackedRuns])[];
  readonly items: readonly (readonly [string, { readonly runs: PackedRuns; readonly items: readonly object[] }])[];
  readonly solos: readonly (readonly [string, PackedRuns])[];
  readonly designTokens: readonly string[];
}

export interface JobOperations {
  /** A stitch job {kind, snap, …} answered in its packed form. */
  runStitchJob(payload: object): unknown;
  /** A redwork request {kind "preview" | "bake", …}, its plans packed. */
  runRedworkJob(request: object): unknown;
  /** Stores another engine copy's seed in this one's caches; a non-empty token list replaces the design tokens. */
  installSeed(seed: SharedSeed): void;
}

export const JOB_OPERATIONS: OperationTable<JobOperations> = {
  runStitchJob: {},
  runRedworkJob: {},
  installSeed: { answer: () => undefined },
};
