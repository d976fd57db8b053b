// How heavy a design is to compile, as core estimates it from the paths:
// the preview and the canvas ask before they compute on the page.

import type { DesignObject } from '../../model/project';
import { AnswerShapeError, type OperationTable } from './bridge';

export interface DesignLoad {
  /** Estimated stitches and coverage-raster cells of the counted objects; infinite when the sum is not a number. */
  readonly stitches: number;
  readonly rasterCells: number;
  /** Quilt, in-the-hoop or redwork objects, or 8000 stitches or 100000 raster cells: only the worker may compile it. */
  readonly needsWorker: boolean;
  /** Those modes, or 12 visible objects or 600 anchors. */
  readonly complex: boolean;
  /** Any of those, or 80 anchors over the visible fill, satin and appliqué objects. */
  readonly heavy: boolean;
}

export interface WorkloadOperations {
  /** Counts visible objects only unless `includeHidden`. */
  designLoad(objects: readonly DesignObject[], includeHidden: boolean): DesignLoad;
}

const finite = (v: unknown) => (v === null ? Infinity : v);

export const WORKLOAD_OPERATIONS: OperationTable<WorkloadOperations> = {
  designLoad: {
    answer: (value) => {
      const load = value as Record<string, unknown>;
      // JSON has no infinity: core writes a sum beyond numbers as null.
      const stitches = finite(load?.stitches);
      const rasterCells = finite(load?.rasterCells);
      if (typeof stitches !== 'number' || typeof rasterCells !== 'number' || typeof load.heavy !== 'boolean') {
        throw new AnswerShapeError('designLoad answered no {stitches, rasterCells, heavy} load');
      }
      return { stitches, rasterCells, needsWorker: load.needsWorker === true, complex: load.complex === true, heavy: load.heavy };
    },
  },
};
