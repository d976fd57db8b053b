// The appliqué operations of core, as the interface calls them: the three
// steps of an appliqué (placement, tack and cover) with the message keys of
// the machine stops between them. Runs come back as flat Float64Arrays
// x0, y0, x1, y1, … in millimetres.

import type { Path } from '../../model/path';
import type { AppliqueParams } from '../../model/stitch-params';
import type { OperationTable } from './bridge';

export type AppliquePhase = 'placement' | 'tack' | 'cover';

export interface AppliqueStep {
  readonly kind: AppliquePhase;
  /** The stop before the step; "" for none. */
  readonly hintKey: string;
  /** The stop after the step, when there is one. */
  readonly stopAfterKey?: string;
  readonly runs: Float64Array[];
}

export interface AppliqueOperations {
  /**
   * Placement, tack and cover in that order; the longest satin stitch
   * defaults to 8 mm and the dynamic strength to 0.
   */
  appliqueSteps(
    path: Path,
    params: AppliqueParams,
    maxSatinStitchMm?: number,
    dynamicStrength?: number,
  ): AppliqueStep[];
}

interface WireStep {
  readonly kind: AppliquePhase;
  readonly hintKey: string;
  readonly stopAfterKey?: string;
  readonly runs: readonly (readonly number[])[];
}

export const APPLIQUE_OPERATIONS: OperationTable<AppliqueOperations> = {
  appliqueSteps: {
    request: (path, params, maxSatinStitchMm, dynamicStrength) => [
      path,
      params,
      maxSatinStitchMm ?? null,
      dynamicStrength ?? null,
    ],
    answer: (value) =>
      (value as { steps: readonly WireStep[] }).steps.map((step) => ({
        ...step,
        runs: step.runs.map((run) => Float64Array.from(run)),
      })),
  },
};
