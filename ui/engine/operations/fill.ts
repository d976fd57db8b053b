// The fill operations of core, as the interface calls them: the stitches of
// one fill shape or of one fill object. Each run comes back as a flat
// Float64Array x0, y0, x1, y1, … in millimetres.

import type { Path, Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { FillParams, FillPattern } from '../../model/stitch-params';
import type { OperationTable } from './bridge';

export interface FillRequestOptions {
  /** Where the plan wants the object to begin and end. */
  readonly startNear?: Point;
  readonly endNear?: Point;
  /** A gap longer than this counts as a trim (default 8). */
  readonly trimMm?: number;
  /** The setting of the same name, used by the satin pattern (default 8). */
  readonly maxSatinStitchMm?: number;
}

export interface FillStitches {
  readonly underlay: Float64Array[];
  readonly cover: Float64Array[];
}

export type GuideFromShape =
  | { readonly ok: true; readonly path: Path; readonly lengthMm: number }
  | { readonly ok: false; readonly reason: 'tooSmall' | 'round' | 'branched' | 'unstable' };

/** What keeps a curve from guiding a fill, or (tight) its tightest bend inside the outline. */
export type GuideFitReport =
  | { readonly kind: 'tooShort' | 'closed' }
  | { readonly kind: 'corner'; readonly at: Point; readonly angleDeg: number }
  | { readonly kind: 'tight'; readonly at: Point; readonly radiusMm: number; readonly reachMm: number };

/** A fill pattern as a pattern list offers it. */
export interface ListedFillPattern {
  readonly name: FillPattern;
  /** False for the patterns that cannot carry a two-colour gradient. */
  readonly takesGradient: boolean;
}

export interface FillOperations {
  /** An open smoothed curve along the main branch of the shape's skeleton, or why there is none. */
  guideCurveFromShape(outline: Path): GuideFromShape;
  /** Null when the candidate can guide a fill of that outline. */
  guideFitCheck(outline: Path, candidate: Path): GuideFitReport | null;
  /** The underlay and cover runs of a closed path filled with the parameters. */
  fillPath(path: Path, params: FillParams, options?: FillRequestOptions): FillStitches;
  /** The plan runs of a fill object, underlay first; trims and rigid copies included. */
  fillObjectStitches(object: DesignObject, options?: FillRequestOptions): Float64Array[];
  /** FNV-1a over the text's UTF-16 code units as a fraction 0 … 1: the seed a new gradient takes from its object's id. */
  gradientSeed(text: string): number;
  /** Every fill pattern, in the order a pattern list offers them. */
  fillPatterns(): readonly ListedFillPattern[];
}

function toRuns(value: unknown): Float64Array[] {
  return (value as readonly (readonly number[])[]).map((run) => Float64Array.from(run));
}

export const FILL_OPERATIONS: OperationTable<FillOperations> = {
  guideCurveFromShape: {},
  guideFitCheck: {},
  fillPath: {
    request: (path, params, options) => [path, params, options ?? null],
    answer: (value) => {
      const { underlay, cover } = value as { underlay: unknown; cover: unknown };
      return { underlay: toRuns(underlay), cover: toRuns(cover) };
    },
  },
  fillObjectStitches: {
    request: (object, options) => [object, options ?? null],
    answer: (value) => toRuns((value as { runs: unknown }).runs),
  },
  gradientSeed: {},
  fillPatterns: {},
};
