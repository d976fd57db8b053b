// The stitch jobs of core: one dispatch that the stitch worker and the page
// run alike (see stitch-jobs.ts), and the redwork worker's requests. Their
// answers keep plans packed, so a worker can move the buffers to the page.

import type { OperationTable } from './bridge';

export interface JobOperations {
  /** A stitch job {kind, snap, …} answered in its packed form. */
  runStitchJob(payload: object): unknown;
  /** A redwork request {kind "preview" | "bake", …}, its plans packed. */
  runRedworkJob(request: object): unknown;
}

export const JOB_OPERATIONS: OperationTable<JobOperations> = {
  runStitchJob: {},
  runRedworkJob: {},
};
