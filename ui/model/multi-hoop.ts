// The multi-hoop layout as the view sets it and the planner reads it: one
// design cut into hoopings, each a cell of the hoop grid with its objects.
import type { Point } from './path';
import type { DesignObject } from './project';

export interface MultiHoopView {
  readonly enabled: boolean;
  readonly mode: 'grid' | 'manual';
  readonly hoopOverlapMm: number;
  readonly stitchOverlapMm: number;
  readonly keepWhole: boolean;
  readonly offsetMm: Point;
}

/** A hoop position of a multi-hoop layout: its top-left corner and size in design millimetres. */
export interface HoopCell {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly col: number;
  readonly row: number;
  readonly rot?: 0 | 90;
}

/** The objects one hooping stitches, as copies. */
export interface MultiHoopFrame {
  readonly cell: HoopCell;
  readonly objects: readonly DesignObject[];
}
