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

/** A region as three typed arrays: rings per polygon, points per ring, x and y of every point. */
interface PackedRegion {
  readonly rings: Uint32Array;
  readonly points: Uint32Array;
  readonly coords: Float64Array;
}

type PackedAnswer =
  | ({ readonly ok: true } & PackedRegion)
  | { readonly ok: false; readonly error: { readonly message: string; readonly stage: string } };

/** The bulk exports of core/wasm/geometry_facade.cpp. */
interface PackedGeometryExports {
  unionPackedRegion(rings: Uint32Array, points: Uint32Array, coords: Float64Array, batched: boolean): PackedAnswer;
  erodePackedRegion(rings: Uint32Array, points: Uint32Array, coords: Float64Array, d: number, batched: boolean): PackedAnswer;
  closePackedRegion(rings: Uint32Array, points: Uint32Array, coords: Float64Array, d: number, batched: boolean): PackedAnswer;
}

const BAD_PAIRS = 'a region ring must be a list of [x, y] pairs';

function packRegion(polygons: unknown): PackedRegion {
  if (!Array.isArray(polygons)) throw new Error('a region must be a list of polygons');
  const rings: number[] = [];
  const points: number[] = [];
  let total = 0;
  for (const polygon of polygons) {
    if (!Array.isArray(polygon)) throw new Error('a region polygon must be a list of rings');
    rings.push(polygon.length);
    for (const ring of polygon) {
      if (!Array.isArray(ring)) throw new Error(BAD_PAIRS);
      points.push(ring.length);
      total += ring.length;
    }
  }
  const coords = new Float64Array(total * 2);
  let at = 0;
  for (const polygon of polygons as unknown[][][]) {
    for (const ring of polygon) {
      for (const pair of ring) {
        if (!Array.isArray(pair) || pair.length !== 2 || typeof pair[0] !== 'number' || typeof pair[1] !== 'number') {
          throw new Error(BAD_PAIRS);
        }
        coords[at++] = pair[0];
        coords[at++] = pair[1];
      }
    }
  }
  return { rings: Uint32Array.from(rings), points: Uint32Array.from(points), coords };
}

function unpackRegion(answer: PackedAnswer): Region {
  if (!answer.ok) throw new Error(answer.error.message);
  const { rings, points, coords } = answer;
  const region: [number, number][][][] = [];
  let ring = 0;
  let at = 0;
  for (let p = 0; p < rings.length; p++) {
    const polygon: [number, number][][] = [];
    for (let r = 0; r < rings[p]!; r++, ring++) {
      const out: [number, number][] = new Array(points[ring]!);
      for (let k = 0; k < out.length; k++, at += 2) out[k] = [coords[at]!, coords[at + 1]!];
      polygon.push(out);
    }
    region.push(polygon);
  }
  return region;
}

export function createGeometryOperations(bridge: CoreBridge): GeometryOperations {
  // Optional arguments left out cross as null, which core reads as absent.
  const call = (name: GeometryOperationName) => (...args: unknown[]) =>
    bridge.callRecords(name, args.map((value) => (value === undefined ? null : value)));
  const operations = Object.fromEntries(GEOMETRY_OPERATIONS.map((name) => [name, call(name)])) as unknown as GeometryOperations;
  // Regions of many points cross as typed arrays rather than as records.
  const packed = bridge.raw as unknown as PackedGeometryExports;
  const checkedDistance = (d: unknown): number => {
    if (typeof d !== 'number') throw new Error('d must be a number');
    return d;
  };
  return {
    ...operations,
    robustUnion: (polygons) => {
      const { rings, points, coords } = packRegion(polygons);
      return unpackRegion(bridge.guard(() => packed.unionPackedRegion(rings, points, coords, false)));
    },
    batchedUnion: (polygons) => {
      const { rings, points, coords } = packRegion(polygons);
      return unpackRegion(bridge.guard(() => packed.unionPackedRegion(rings, points, coords, true)));
    },
    erodeRegion: (region, d, balanced) => {
      const { rings, points, coords } = packRegion(region);
      const distance = checkedDistance(d);
      return unpackRegion(bridge.guard(() => packed.erodePackedRegion(rings, points, coords, distance, balanced === true)));
    },
    closeRegion: (region, d, balanced) => {
      const { rings, points, coords } = packRegion(region);
      const distance = checkedDistance(d);
      return unpackRegion(bridge.guard(() => packed.closePackedRegion(rings, points, coords, distance, balanced === true)));
    },
  };
}
