// The path, polygon boolean, offset and curve-fitting operations of core,
// as the interface calls them. Paths go in and come out in the model's
// form; regions are polygons of rings of [x, y] pairs, each ring closed on
// its first pair, outer rings of positive area first and their holes after.

import type { Path, Point, Polyline, Subpath } from '../../model/path';
import type { WidthProfilePoint } from '../../model/stitch-params';
import { AnswerShapeError, type OperationTable } from './bridge';
import { type AxisGeometry, symmetryFailure } from './files';

export type BooleanOp = 'union' | 'intersect' | 'exclude' | 'difference';
export type RegionRing = readonly (readonly [number, number])[];
export type RegionPolygon = readonly RegionRing[];
export type Region = readonly RegionPolygon[];
export type Ring = readonly Point[];

export interface PressureSample {
  readonly p: Point;
  readonly pressure: number;
}

export interface SmoothedStroke {
  readonly pts: Point[];
  readonly closed: boolean;
  readonly smoothSeam?: boolean;
}
/** How a stroke drawn into one region of a joined symmetry becomes its shape. */
export interface RegionStrokeOptions {
  /** 0…1, as for smoothFreehand. */
  readonly smoothing: number;
  readonly autoClose: boolean;
  /** Samples inside the region this close (mm) to one of its mirror lines go onto it. */
  readonly snapMm: number;
  /** An open stroke whose two ends lie outside the region is closed along its boundary. */
  readonly closeOpenEnds: boolean;
}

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

/** The outer rings (holes left out) and open lines that a contour grows around. */
export interface ContourSource {
  readonly rings: Point[][];
  readonly lines: Point[][];
}

/** A seam allowance, or why there is none ("invalid" or "limit", with no rings). */
export interface AllowanceOutline {
  readonly rings: Point[][];
  readonly error?: 'invalid' | 'limit';
}

export interface GeometryOperations {
  flattenPath(path: Path, tolerance: number): Polyline[];
  pathKey(path: Path): string;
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
  /** A hand-drawn stroke as a smooth subpath, closed when it ends at its start; null for a stroke too small. */
  smoothFreehand(points: Ring, smoothing: number, autoClose: boolean): Subpath | null;
  /** The first stage of smoothFreehand: the resampled and averaged points, for a live preview. */
  smoothFreehandPoints(points: Ring, smoothing: number, autoClose: boolean): SmoothedStroke | null;
  /**
   * A stroke drawn into region `sector` of the axis, kept inside it: straight
   * along the mirror lines, fitted with curves elsewhere, clipped to the
   * region; null for a stroke too small. Fails with "symmetry." keys.
   */
  strokeToRegionShape(points: Ring, axis: AxisGeometry, sector: number, options: RegionStrokeOptions): Path | null;
  /** An open line whose two ends lie outside the region, clipped and closed along its boundary; other paths only clipped. */
  closeLineThroughRegion(path: Path, axis: AxisGeometry, sector: number): Path | null;
  /** The satin width profile of a pen stroke's pressure samples, at most widthMm wide; null when the samples give none. */
  pressureWidthProfile(samples: readonly PressureSample[], widthMm: number): WidthProfilePoint[] | null;
  /**
   * The path cut by the blade's parts: an area along its open parts (a thin
   * slit) and into inside and outside of its closed ones, then into islands;
   * a line where the blade crosses it. `changed` false: the blade missed.
   */
  knifePath(path: Path, blade: Path): { readonly changed: boolean; readonly pieces: Path[] };
  /** Resampled and refitted with smooth curves, corners kept; null when nothing is left. */
  smoothPath(path: Path): Path | null;
  /** Without closed subpaths of no area and subpaths inside an odd number of the others. */
  removeHoles(path: Path): { readonly path: Path; readonly removed: number };
  /**
   * Two open ends joined (second null: both ends of `first`): the path the
   * first object takes, or null when the ends cannot be joined.
   */
  joinPathEnds(first: Path, a: NodeEnd, second: Path | null, b: NodeEnd): { readonly path: Path } | null;
  contourSource(paths: readonly Path[]): ContourSource;
  /** The grown outer rings at distance d; null when nothing of at least minArea (default 5 mm²) is left. */
  contourOffset(source: ContourSource, d: number, smoothing?: number, balanced?: boolean, minArea?: number): Point[][] | null;
  /** contourOffset's rings as smooth closed subpaths; null when there are none. */
  contourPath(source: ContourSource, d: number, smoothing?: number, balanced?: boolean): Path | null;
  smoothCornerPath(ring: Ring, closed: boolean, handleFactor?: number, maxTurnDeg?: number): Subpath;
  /** Fails with "limit" past 2,000,000 pair tests. */
  ringsSelfIntersect(rings: readonly Ring[]): boolean;
  ringNestingDepth(rings: readonly Ring[]): number[];
  /** Every ring grown outward (holes shrunk) by d, topology kept; kept per path record. */
  allowanceOutline(path: Path, d: number): AllowanceOutline;
  /** Whether the path, flattened at 0.2 mm, turns by 28° or more somewhere. */
  hasPathCorners(path: Path): boolean;
}

/** An end of an open subpath: the subpath's index and that of its first or last anchor. */
export interface NodeEnd {
  readonly sub: number;
  readonly idx: number;
}

export type GeometryOperationName = keyof GeometryOperations;

/** A region as three typed arrays: rings per polygon, points per ring, x and y of every point. */
interface PackedRegion {
  readonly rings: Uint32Array;
  readonly points: Uint32Array;
  readonly coords: Float64Array;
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

function unpackRegion(answer: unknown): Region {
  const { rings, points, coords } = answer as PackedRegion;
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

function checkedDistance(d: unknown): number {
  if (typeof d !== 'number') throw new Error('d must be a number');
  return d;
}

interface FlatPolylines {
  /** One flag per polyline, 1 when closed. */
  readonly closed: Uint8Array;
  /** Number of points of each polyline. */
  readonly counts: Uint32Array;
  /** x0, y0, x1, y1, … of all polylines in order. */
  readonly coords: Float64Array;
}

function toPolylines(answer: unknown): Polyline[] {
  const { closed, counts, coords } = answer as FlatPolylines;
  const total = counts.reduce((sum, n) => sum + n, 0);
  if (closed.length !== counts.length || coords.length !== total * 2) {
    throw new AnswerShapeError(
      `flattenPath answered ${counts.length} counts, ${closed.length} flags and ${coords.length} coordinates`,
    );
  }
  const polylines: Polyline[] = [];
  let at = 0;
  for (let i = 0; i < counts.length; i++) {
    const points: Point[] = new Array(counts[i]!);
    for (let k = 0; k < points.length; k++, at += 2) {
      points[k] = { x: coords[at]!, y: coords[at + 1]! };
    }
    polylines.push({ closed: closed[i] !== 0, points });
  }
  return polylines;
}

// Regions of many points cross as typed arrays rather than as records.
const packedRegion = { answer: unpackRegion, attachments: 'moved' } as const;

export const GEOMETRY_OPERATIONS: OperationTable<GeometryOperations> = {
  flattenPath: { answer: toPolylines, failures: 'core-error' },
  pathKey: { failures: 'core-error' },
  booleanPathOp: {},
  pathRegion: {},
  regionToPath: {},
  regionArea: {},
  robustUnion: { ...packedRegion, core: 'unionPackedRegion', request: (polygons) => [packRegion(polygons), false] },
  batchedUnion: { ...packedRegion, core: 'unionPackedRegion', request: (polygons) => [packRegion(polygons), true] },
  intersectRings: {},
  strokeRegion: {},
  closeRegion: {
    ...packedRegion,
    core: 'closePackedRegion',
    request: (region, d, balanced) => [packRegion(region), checkedDistance(d), balanced === true],
  },
  erodeRegion: {
    ...packedRegion,
    core: 'erodePackedRegion',
    request: (region, d, balanced) => [packRegion(region), checkedDistance(d), balanced === true],
  },
  erodePathCached: {},
  coveredPart: {},
  miterOffsetRing: {},
  offsetRings: {},
  ringHoleFlags: {},
  fitSmoothPath: {},
  fitCubics: {},
  smoothFreehand: {},
  smoothFreehandPoints: {},
  strokeToRegionShape: { refine: symmetryFailure },
  closeLineThroughRegion: { refine: symmetryFailure },
  pressureWidthProfile: {},
  knifePath: {},
  smoothPath: {},
  removeHoles: {},
  joinPathEnds: {},
  contourSource: {},
  contourOffset: { request: (source, d, smoothing, balanced, minArea) => [source, d, smoothing ?? 0, balanced === true, minArea ?? 5] },
  contourPath: { request: (source, d, smoothing, balanced) => [source, d, smoothing ?? 0, balanced === true] },
  smoothCornerPath: {
    request: (ring, closed, handleFactor, maxTurnDeg) => [ring, closed, handleFactor ?? 0.2, maxTurnDeg ?? 60],
  },
  ringsSelfIntersect: {},
  ringNestingDepth: {},
  allowanceOutline: {},
  hasPathCorners: {},
};
