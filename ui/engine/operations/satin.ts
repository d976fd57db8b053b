// The satin operations of core, as the interface calls them: the style a
// satin shape resolves to (the properties panel and the "satin-styles"
// worker kind ask it), the stitches of a satin path, and the steps the
// satin is built from. Runs, rings and lines cross as flat lists
// x0, y0, x1, y1, … in millimetres and come back as Float64Arrays.

import type { Path, Point } from '../../model/path';
import type { SatinParams, WidthProfilePoint } from '../../model/stitch-params';
import { AnswerShapeError, type OperationTable } from './bridge';

export type ResolvedSatinStyle = 'rails' | 'centerline' | 'contour';

export interface SatinRequestOptions {
  /** The longest satin stitch (default 8); 0 splits nothing. */
  readonly maxStitchMm?: number;
  /** Where the plan wants the satin to begin and end. */
  readonly startNear?: Point;
  readonly endNear?: Point;
  /** A gap longer than this counts as a trim (default 8). */
  readonly trimMm?: number;
  /** The satin starts where its path does. */
  readonly lockStart?: boolean;
}

export interface RailPair {
  readonly outer: Float64Array;
  readonly inner: Float64Array;
}

export interface SatinSkeletonLine {
  readonly points: Float64Array;
  /** Full width in mm at each point. */
  readonly widths: readonly number[];
  readonly closed: boolean;
}

export interface SatinColumn {
  /** The column's ring followed by the holes inside it. */
  readonly rings: Float64Array[];
  readonly areaMm2: number;
  /** Square ends made by cuts. */
  readonly butts: number;
  readonly bridged: boolean;
  readonly rayCut: boolean;
}

export interface SatinMeasure {
  readonly resolved: ResolvedSatinStyle;
  /** The widths the columns reach; null for contour, whose width is the one set. */
  readonly maxWidthMm: number | null;
  readonly minWidthMm: number | null;
}

export interface SatinOperations {
  /** "rails", "centerline" or "contour"; a style other than contour or centerline (or none) is the shape's own choice. */
  resolveSatinStyle(path: Path, style?: string | null): ResolvedSatinStyle;
  /** The satin's runs, underlay first. */
  satinPath(path: Path, params: SatinParams, options?: SatinRequestOptions): Float64Array[];
  /** The runs clipped to the rings and every stitch longer than longestMm cut. */
  satinSplitLong(
    runs: readonly (readonly number[])[],
    rings: readonly (readonly number[])[],
    longestMm?: number,
    simplifyStepMm?: number,
    clearanceMm?: number,
  ): Float64Array[];
  /** Nested rings paired outer to inner, or null. */
  railPairs(path: Path): RailPair[] | null;
  /** The skeleton lines of the path's closed rings, joined at junctions. */
  skeletonBranches(path: Path): SatinSkeletonLine[];
  /** The columns a closed shape is cut into, or null when nothing is cut. */
  decomposeIntoColumns(path: Path): SatinColumn[] | null;
  /** The style the shape gets and the widths it reaches; two open lines forming a band count as rails. */
  satinMeasure(path: Path, style?: string | null): SatinMeasure;
  /** The profile's curve at count even positions from 0 to 1. */
  widthProfileSamples(profile: readonly WidthProfilePoint[], count: number): number[];
  /** Smoothed and drawn again with as few points as keep it close; the profile itself when the result is not valid. */
  smoothWidthProfile(profile: readonly WidthProfilePoint[]): WidthProfilePoint[];
}

export type SatinOperationName = keyof SatinOperations;

const STYLES: readonly string[] = ['rails', 'centerline', 'contour'];

function toRuns(value: unknown): Float64Array[] {
  return (value as readonly (readonly number[])[]).map((run) => Float64Array.from(run));
}

function runsOf(value: unknown): Float64Array[] {
  return toRuns((value as { runs: unknown }).runs);
}

export const SATIN_OPERATIONS: OperationTable<SatinOperations> = {
  resolveSatinStyle: {
    request: (path, style) => [path, style ?? null],
    answer: (value) => {
      if (typeof value !== 'string' || !STYLES.includes(value)) {
        throw new AnswerShapeError('resolveSatinStyle answered no style name');
      }
      return value as ResolvedSatinStyle;
    },
  },
  satinPath: {
    request: (path, params, options) => [path, params, options ?? null],
    answer: runsOf,
  },
  satinSplitLong: {
    request: (runs, rings, longestMm, simplifyStepMm, clearanceMm) => [
      runs,
      rings,
      longestMm ?? null,
      simplifyStepMm ?? null,
      clearanceMm ?? null,
    ],
    answer: runsOf,
  },
  railPairs: {
    answer: (value) =>
      value === null
        ? null
        : (value as readonly { outer: readonly number[]; inner: readonly number[] }[]).map((pair) => ({
            outer: Float64Array.from(pair.outer),
            inner: Float64Array.from(pair.inner),
          })),
  },
  skeletonBranches: {
    answer: (value) =>
      (value as readonly { points: readonly number[]; widths: readonly number[]; closed: boolean }[]).map(
        (line) => ({ points: Float64Array.from(line.points), widths: line.widths, closed: line.closed }),
      ),
  },
  decomposeIntoColumns: {
    answer: (value) =>
      value === null
        ? null
        : (value as readonly (Omit<SatinColumn, 'rings'> & { rings: unknown })[]).map((column) => ({
            rings: toRuns(column.rings),
            areaMm2: column.areaMm2,
            butts: column.butts,
            bridged: column.bridged,
            rayCut: column.rayCut,
          })),
  },
  satinMeasure: {
    request: (path, style) => [path, style ?? null],
    answer: (value) => {
      const measure = value as SatinMeasure;
      if (!STYLES.includes(measure?.resolved)) throw new AnswerShapeError('satinMeasure answered no style name');
      return measure;
    },
  },
  widthProfileSamples: {},
  smoothWidthProfile: {},
};
