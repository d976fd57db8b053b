// The in-the-hoop operations of core, as the interface calls them: the seam
// with its openings, the placement and fixing lines, the envelope's back
// panels, the stop values of action steps and the fabric pieces to cut.
// Runs come back as flat Float64Arrays x0, y0, x1, y1, … in millimetres.

import type { Path, Point } from '../../model/path';
import type { OwnerRange, StitchPlan } from '../../model/plan';
import type { DesignObject, Project } from '../../model/project';
import type { IthAttachment, IthEnvelope, IthKind, IthOpening, IthParams } from '../../model/stitch-params';
import type { OperationTable } from './bridge';

export type IthSewnStep = 'placement' | 'fix' | 'seam';

export interface IthEnvelopeGeometry {
  /** The cutting outline. */
  readonly front: Path;
  readonly backs: readonly [Path, Path];
  /** Where each panel's hemmed edge lies, two points each. */
  readonly folds: readonly [readonly Point[], readonly Point[]];
}

/** The values the texts of action stops name. */
export interface IthActionParams {
  readonly text: string;
  readonly parts: string;
  readonly zipFold: number;
  readonly offset: number;
  readonly hemFold: number;
  readonly overlap: number;
}

export interface IthPiece {
  readonly ownerId: string;
  /** The layer's name key. */
  readonly name: string;
  readonly path: Path;
  readonly folds: readonly (readonly Point[])[];
  readonly quantity: number;
  readonly mirrored: boolean;
}

export interface IthOperations {
  /** One run per stitched arc of every ring; fails with an "ith.error." key. */
  ithSeamRuns(path: Path, openings: readonly IthOpening[], stitchLenMm: number, passes: number): Float64Array[];
  /** The runs of one sewn step of an in-the-hoop object; openings stay open unless useOpenings is false. */
  ithStepRuns(object: DesignObject, kind: IthSewnStep, useOpenings?: boolean): Float64Array[];
  /** The closed rings with the openings left out; the whole outline when the openings do not fit. */
  ithOpenOutline(path: Path, openings: readonly IthOpening[]): Float64Array[];
  /** Per opening its stretch of ring with the handle points, null where it fits no ring. */
  ithOpeningGaps(path: Path, openings: readonly IthOpening[]): (IthOpeningGap | null)[];
  /** The nearest place on the given closed ring, or on any when ring is null. */
  ithRingPlace(path: Path, point: Point, ring: number | null): IthRingPlace | null;
  /** A prepared part's outline at its attachment pose; fails with "ith.error.parts". */
  ithPlacedPart(part: DesignObject, attachment: IthAttachment): Float64Array[];
  /** The cutting outline: the outline grown by the seam allowance. */
  ithAllowanceLine(path: Path, params: IthParams): Path;
  ithFrontLine(path: Path, params: IthParams): Path;
  ithActionParams(params: IthParams, note?: string): IthActionParams;
  envelopeGeometry(path: Path, params: IthParams): IthEnvelopeGeometry;
  /** Nothing for an object that is not in-the-hoop. */
  ithPartLayout(object: DesignObject, quantity: number): IthPiece[];
  /** Fails with "ith.error.unavailable" when the request holds a kind the engine refuses. */
  ithAvailability(request: object): null;
  /** The objects assigned to motif steps; full false skips the lines, seams, envelope and attachments. */
  ithMotifObjectIds(project: Project, full?: boolean): string[];
  /** The record an object starts with when it becomes in-the-hoop or changes kind. */
  defaultIthParams(path: Path | null, kind?: IthKind): IthParams;
  defaultEnvelope(path: Path): IthEnvelope;
  /** At most one turning opening, about preferredMm long (30 by default). */
  autoOpening(path: Path, preferredMm?: number): IthOpening[];
  withAutoOpening(path: Path, params: IthParams): IthParams;
  /** The split line in use (the outline's default for one too short) as the panel's position and angle. */
  envelopeSplitFields(path: Path, envelope: IthEnvelope | undefined): { readonly positionPct: number; readonly angleDeg: number; readonly envelope: IthEnvelope };
  /** The envelope with its line turned to angleDeg, then moved to positionPct across the outline. */
  withEnvelopeSplit(path: Path, envelope: IthEnvelope | undefined, positionPct: number | null, angleDeg: number | null): IthEnvelope;
  moveOpeningEdge(opening: IthOpening, edge: OpeningEdge, position: number, ringLength: number): IthOpening;
  /** pointMap: the affine [a, b, c, d, e, f] of the edit, when the editor knows it. */
  remapIthGeometry(oldPath: Path, newPath: Path, params: IthParams, pointMap?: AffineMap): IthParams;
  remapIthObject(oldObject: DesignObject, newObject: DesignObject, pointMap?: AffineMap): DesignObject;
  /** The frames of a design with prepared parts, each compiled with ties; fails with an "ith.error." key. */
  planIthPackage(project: Project, snap?: object): { readonly frames: readonly IthPackageFrame[] };
  /** The printed pages of a cutting piece, row by row; fails with "ith.error.split" past 256 pages. */
  pageTiles(path: Path): PageTile[];
}

/** One printed page of a cutting piece, in mm of the design; row and col count from 0. */
export interface PageTile {
  readonly row: number;
  readonly col: number;
  readonly rows: number;
  readonly cols: number;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** One hooping of a package: a prepared part, or the assembly when rootId is absent. */
export interface IthPackageFrame {
  /** Counted from 1 over the frames that have stitches. */
  readonly index: number;
  readonly rootId?: string;
  /** How many of the part the assembly needs; 1 for the assembly. */
  readonly quantity: number;
  /** Moved so that the frame is centred in the hoop. */
  readonly project: Project;
  readonly plan: StitchPlan;
  readonly ownerRanges: readonly OwnerRange[];
  /** The objects that gave runs, in order of their first. */
  readonly objectIds: readonly string[];
  readonly pieces: readonly IthPiece[];
}

export interface IthOpeningGap {
  readonly ring: number;
  /** Flat x0, y0, x1, y1, … from the opening's start to its end. */
  readonly points: Float64Array;
  readonly start: Point;
  readonly end: Point;
  readonly center: Point;
  readonly ringLengthMm: number;
}

export interface IthRingPlace {
  readonly ring: number;
  /** Share of the ring's length from its start, 0 ≤ position < 1. */
  readonly position: number;
  readonly ringLengthMm: number;
  readonly point: Point;
  readonly distanceMm: number;
}

type RawGap = Omit<IthOpeningGap, 'points'> & { readonly points: readonly number[] };

export type OpeningEdge = 'start' | 'end' | 'center';
export type AffineMap = readonly [number, number, number, number, number, number];

const toRuns = (value: unknown): Float64Array[] =>
  (value as { runs: readonly (readonly number[])[] }).runs.map((run) => Float64Array.from(run));

export const ITH_OPERATIONS: OperationTable<IthOperations> = {
  ithSeamRuns: { answer: toRuns },
  ithStepRuns: { request: (object, kind, useOpenings) => [object, kind, useOpenings ?? true], answer: toRuns },
  ithOpenOutline: { answer: toRuns },
  ithOpeningGaps: {
    answer: (value) => (value as (RawGap | null)[]).map((gap) => (gap ? { ...gap, points: Float64Array.from(gap.points) } : null)),
  },
  ithRingPlace: {},
  ithPlacedPart: { answer: toRuns },
  ithAllowanceLine: {},
  ithFrontLine: {},
  ithActionParams: { request: (params, note) => [params, note ?? ''] },
  envelopeGeometry: {},
  ithPartLayout: {},
  ithAvailability: {},
  ithMotifObjectIds: { request: (project, full) => [project, full ?? true] },
  defaultIthParams: { request: (path, kind) => [path, kind ?? 'turn-flat'] },
  defaultEnvelope: {},
  autoOpening: { request: (path, preferredMm) => [path, preferredMm ?? null] },
  withAutoOpening: {},
  envelopeSplitFields: { request: (path, envelope) => [path, envelope ?? null] },
  withEnvelopeSplit: { request: (path, envelope, positionPct, angleDeg) => [path, envelope ?? null, positionPct, angleDeg] },
  moveOpeningEdge: {},
  remapIthGeometry: { request: (oldPath, newPath, params, pointMap) => [oldPath, newPath, params, pointMap ?? null] },
  remapIthObject: { request: (oldObject, newObject, pointMap) => [oldObject, newObject, pointMap ?? null] },
  planIthPackage: { request: (project, snap) => [project, snap ?? {}] },
  pageTiles: {},
};
