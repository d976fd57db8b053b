// The canvas's alignment snapping of core, as the interface calls it: the
// lines and equal-spacing runs of what stays put, and the snap of a move,
// a copy, a frame scale or an image move to them. The targets are made once
// per drag and cross back by their number on every frame.

import type { Point } from '../../model/path';
import type { Box } from './arrangement';
import type { OperationTable } from './bridge';

/** axis "x": the vertical line at x = pos from y = min to max; "y": the horizontal one. */
export interface GuideLine {
  readonly axis: 'x' | 'y';
  readonly pos: number;
  readonly min: number;
  readonly max: number;
  /** The gap an equal-spacing guide stands for. */
  readonly spacingMm?: number;
}

export interface SegmentGuide {
  readonly segment: { readonly a: Point; readonly b: Point };
}

export type Guide = GuideLine | SegmentGuide;

/** A gap as the end of one unit and the start of the next. */
export type Gap = readonly [number, number];

export interface SpacingRun {
  readonly axis: 'x' | 'y';
  readonly feature: 'min' | 'center' | 'max';
  readonly anchor: number;
  readonly gap: number;
  readonly first: Box;
  readonly last: Box;
  readonly leading: readonly [Gap, Gap];
  readonly trailing: readonly [Gap, Gap];
}

export interface SnapTargets {
  readonly xs: readonly GuideLine[];
  readonly ys: readonly GuideLine[];
  readonly spacing: readonly SpacingRun[];
}

/** An object that stays during a drag; `unit` is its spacing unit's key, null when it keeps no spacing. */
export interface SnapItem {
  readonly box: Box;
  readonly unit: string | null;
}

export interface SpacingUnit {
  readonly key: string;
  readonly bounds: Box;
}

export type ScaleHandle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';

export enum SnapAspect {
  /** Each axis snaps on its own. */
  Free = 'free',
  /** A corner's nearer snap sets both factors. */
  Kept = 'kept',
}

export interface MoveSnap {
  readonly delta: Point;
  readonly guides: readonly Guide[];
}

export interface ScaleSnap {
  readonly sx: number;
  readonly sy: number;
  readonly guides: readonly Guide[];
}

export interface ImageSnap {
  readonly dx: number;
  readonly dy: number;
  readonly guides: readonly Guide[];
}

type HoopSize = { readonly widthMm: number; readonly heightMm: number };

export interface SnapOperations {
  snapTargets(items: readonly SnapItem[], hoop: HoopSize | null): SnapTargets;
  equalSpacingRuns(units: readonly SpacingUnit[]): SpacingRun[];
  snapMove(bounds: Box, delta: Point, targets: SnapTargets, tolerance: number): MoveSnap;
  /** An Alt copy: locked to a direction near the drag, else as snapMove. */
  snapCopyMove(bounds: Box, delta: Point, targets: SnapTargets, tolerance: number): MoveSnap;
  snapScale(bounds: Box, handle: ScaleHandle, sx: number, sy: number, targets: SnapTargets, tolerance: number, aspect: SnapAspect): ScaleSnap;
  /** The image's top-left corner and size against the hoop's edges and centre lines. */
  snapImageMove(x: number, y: number, w: number, h: number, hoopWidth: number, hoopHeight: number, tolerance: number): ImageSnap;
}

export const SNAP_OPERATIONS: OperationTable<SnapOperations> = {
  snapTargets: {},
  equalSpacingRuns: {},
  snapMove: {},
  snapCopyMove: {},
  snapScale: {},
  snapImageMove: {},
};
