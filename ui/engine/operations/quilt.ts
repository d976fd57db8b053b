// The quilt operations of core, as the interface calls them: the raw lines
// of a pattern (the properties panel's preview) and the needle points of a
// quilt. Lines and runs come back as flat Float64Arrays x0, y0, x1, y1, …
// in millimetres.

import type { Path, Point } from '../../model/path';
import type { QuiltParams } from '../../model/stitch-params';
import type { OperationTable } from './bridge';

export interface PatternBox {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

export interface QuiltStitches {
  /** One continuous run per separate area of the shape. */
  readonly runs: Float64Array[];
  /** Per run the point indexes where the route may be entered, 0 first. */
  readonly seams: number[][];
}

export interface QuiltOperations {
  /** The pattern's lines over the box, in the pattern's own frame; fails with "quilt.error.tooLarge". */
  quiltPattern(pattern: string, sizeMm: number, box: PatternBox): Float64Array[];
  /** The quilt's runs; pinned at `pin` when given (a start-locked object's first anchor). */
  quiltPath(path: Path, params: QuiltParams, pin?: Point): QuiltStitches;
}

function toRuns(value: unknown): Float64Array[] {
  return (value as readonly (readonly number[])[]).map((run) => Float64Array.from(run));
}

export const QUILT_OPERATIONS: OperationTable<QuiltOperations> = {
  quiltPattern: { answer: toRuns },
  quiltPath: {
    request: (path, params, pin) => [path, params, pin ?? null],
    answer: (value) => {
      const { runs, seams } = value as { runs: unknown; seams: number[][] };
      return { runs: toRuns(runs), seams };
    },
  },
};
