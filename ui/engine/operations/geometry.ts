// The polygon boolean, offset and curve-fitting operations of core, as the
// interface calls them. Paths go in and come out in the model's form;
// regions are polygons of rings of [x, y] pairs, each ring closed on its
// first pair, outer rings of positive area first and their holes after.

import type { Path, Point, Subpath } from '../../model/path';
import type { CoreBridge } from './bridge';

export type BooleanOp = 'union' | 'intersect' | 'exclude' | 'difference';
export type RegionRing = readonly (readonly [number, number])[];
export type RegionPolygon = readonly RegionRing[];
export type Region = readonly RegionPolygon[];
export type Ring = readonly Point[];
export type Cubic = readonly [Point, Point, Point, Point];

export interface RegionToPathOptions {
  /** Paths whose Bézier curves are restored on the result where they fit. */
  readonly preserve?: readonly Path[];
  /** Rings of smaller |area| are left out (default 0.05 mm²). */
  readonly minAreaMm2?: number;
  /** Fit smooth curves to rings on which no preserved curve was restored. */
  readonly smooth?: boolean;
}

export interface CoveredPart {
  readonly thin: Path | null;
  readonly rest: Path | null;
}

export interface GeometryOperations {
  /**
   * The operation over the paths' even-odd regions (difference: the first
   * minus all others); `preserve` defaults to the paths themselves. Null
   * when nothing is left.
   */
  booleanPathOp(op: BooleanOp, paths: readonly Path[], options?: RegionToPathOptions): Path | null;
  pathRegion(path: Path, tolerance?: number): Region;
  regionToPath(region: Region, options?: RegionToPathOptions): Path | null;
  regionArea(region: Region): number;
  /** Polygons unioned one at a time; one that will not merge is kept apart. */
  robustUnion(polygons: readonly RegionPolygon[]): Region;
  /** The same in balanced groups of 32, for speed. */
  batchedUnion(polygons: readonly RegionPolygon[]): Region;
  intersectRings(a: readonly Ring[], b: readonly Ring[]): Point[][] | null;
  strokeRegion(rings: readonly Ring[], lines: readonly Ring[], d: number, balanced?: boolean): Path | null;
  closeRegion(region: Region, d: number, balanced?: boolean): Region;
  erodeRegion(region: Region, d: number, balanced?: boolean): Region;
  erodePathCached(path: Path, d: number): Region;
  /** widths: one for all other paths, or one per other path (missing: 0). */
  coveredPart(path: Path, otherPaths: readonly Path[], widths: number | readonly number[]): CoveredPart | null;
  miterOffsetRing(ring: Ring, d: number): Point[] | null;
  offsetRings(rings: readonly Ring[], holeFlags: readonly boolean[], d: number): Point[][];
  ringHoleFlags(rings: readonly Ring[]): boolean[];
  fitSmoothPath(points: Ring, closed: boolean, tolerance?: number, cornerDeg?: number, fixTangents?: boolean): Subpath;
  fitCubics(points: Ring, tolerance: number, tangents?: { readonly start: Point; readonly end: Point }): Cubic[];
}

export type GeometryOperationName = keyof GeometryOperations;

export const GEOMETRY_OPERATIONS: readonly GeometryOperationName[] = [
  'booleanPathOp', 'pathRegion', 'regionToPath', 'regionArea', 'robustUnion', 'batchedUnion',
  'intersectRings', 'strokeRegion', 'closeRegion', 'erodeRegion', 'erodePathCached', 'coveredPart',
  'miterOffsetRing', 'offsetRings', 'ringHoleFlags', 'fitSmoothPath', 'fitCubics',
];

export function createGeometryOperations(bridge: CoreBridge): GeometryOperations {
  // Optional arguments left out cross as null, which core reads as absent.
  const call = (name: GeometryOperationName) => (...args: unknown[]) =>
    bridge.callRecords(name, args.map((value) => (value === undefined ? null : value)));
  return Object.fromEntries(GEOMETRY_OPERATIONS.map((name) => [name, call(name)])) as unknown as GeometryOperations;
}
