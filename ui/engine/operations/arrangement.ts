// The editor's arrangement geometry of core, as the interface calls it:
// grids and rows of copies, moves held near the working area, alignment,
// even spacing and spreading apart. Everything works on boxes; the editor
// says which objects make a unit and applies the moves.

import type { Path, Point } from '../../model/path';
import type { Hoop, ManualHoop } from '../../model/project';
import type { OperationTable } from './bridge';

export interface Box {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

export interface GridLayout {
  /** The cells laid out: the request rounded and held to what fits. */
  readonly count: number;
  /** The cells the hoop holds at most with this size and spacing. */
  readonly maxCount: number;
  readonly cols: number;
  readonly rows: number;
  /** The extent of the whole grid. */
  readonly widthMm: number;
  readonly heightMm: number;
  /** Per cell, row by row: the move from the bounds to the cell. */
  readonly offsets: readonly Point[];
}

export interface LinearSpec {
  readonly countX: number;
  readonly countY: number;
  readonly gapX: number;
  readonly gapY: number;
}

export interface LinearLayout {
  /** Per cell, columns first within a row; the first is (0, 0). */
  readonly offsets: readonly Point[];
  readonly width: number;
  readonly height: number;
}

export type AlignEdge = 'left' | 'centerH' | 'right' | 'top' | 'middle' | 'bottom';

export interface SpreadLimit {
  readonly center: Point;
  readonly maxPercent: number;
}

type HoopSize = Pick<Hoop, 'widthMm' | 'heightMm'>;

export interface ArrangementOperations {
  gridDuplicateLayout(bounds: Box, request: { readonly count: number; readonly spacingMm: number }, hoop: HoopSize): GridLayout | null;
  /** Null when the counts are not whole 1 … 500 with at most 500 cells, a gap is outside 0 … 1000 mm, or the bounds are a point. */
  linearLayout(bounds: Box, spec: LinearSpec, quarterTurns: number): LinearLayout | null;
  /** The move held so that the selection ends at most one hoop size beyond the hoop, the other boxes and the free hoops. */
  clampTranslation(selection: Box, others: readonly Box[], manualHoops: readonly ManualHoop[], hoop: HoopSize, move: Point): Point;
  alignOffsets(units: readonly Box[], edge: AlignEdge): Point[];
  distributeOffsets(units: readonly Box[], axis: 'h' | 'v', spacing?: 'center' | 'gaps'): Point[];
  spreadLimit(units: readonly Box[], outside: readonly Box[], manualHoops: readonly ManualHoop[], hoop: HoopSize): SpreadLimit;
  spreadDeltas(units: readonly Box[], limit: SpreadLimit, percent: number): Point[];
  /** The box of each path flattened at 0.1 mm, in one crossing; null for a path without points. */
  pathBoxes(paths: readonly Path[]): (Box | null)[];
}

export const ARRANGEMENT_OPERATIONS: OperationTable<ArrangementOperations> = {
  gridDuplicateLayout: {},
  linearLayout: {},
  clampTranslation: {},
  alignOffsets: {},
  distributeOffsets: { request: (units, axis, spacing) => [units, axis, spacing ?? 'center'] },
  spreadLimit: {},
  spreadDeltas: {},
  pathBoxes: {},
};
