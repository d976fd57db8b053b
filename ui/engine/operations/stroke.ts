// The live stitches of a stroke still being drawn, as the interface calls
// them: cheap enough for every frame, made before the stroke is an object.
// Points go in as {x, y} in millimetres; a run comes back flat, x0, y0, ….

import type { Point } from '../../model/path';
import type { Project } from '../../model/project';
import type { WidthProfilePoint } from '../../model/stitch-params';
import type { OperationTable } from './bridge';

export interface QuickZigzagOptions {
  readonly widthMm: number;
  readonly spacingMm: number;
  /** The satin cap setting; "auto" caps both ends of a line that is no object yet. */
  readonly cap?: string;
  readonly widthProfile?: readonly WidthProfilePoint[];
}

export interface StrokeOperations {
  /** Running stitches along the line; strength 0 keeps no closer to curves than the stitch length does. */
  runningLine(points: readonly Point[], stitchLenMm: number, strength: number): Float64Array;
  /** Needles every max(0.15, spacing) mm along the line on alternating sides, with the caps. */
  quickZigzag(points: readonly Point[], options: QuickZigzagOptions): Float64Array;
  /** Which ends of an open satin stroke an automatic cap rounds off: those no open line of the design runs into. */
  strokeFreeEnds(project: Project, first: Point, last: Point, startHalfMm: number, endHalfMm: number): { start: boolean; end: boolean };
}

const flat = (value: unknown) => Float64Array.from(value as readonly number[]);

export const STROKE_OPERATIONS: OperationTable<StrokeOperations> = {
  runningLine: { answer: flat },
  quickZigzag: { answer: flat },
  strokeFreeEnds: {},
};
