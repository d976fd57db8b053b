// The model's operations of core, as the interface calls them: records and
// their validators, palette and colour identity, stitch parameters,
// gradients and in-the-hoop references.

import type { PaletteEntry } from '../../model/palette';
import type { Path, Point } from '../../model/path';
import type { Diagnostic } from '../../model/plan';
import type { Affine, DesignObject, Hoop, PositionCompensation, Project } from '../../model/project';
import type { IthParams, StitchParams } from '../../model/stitch-params';
import type { OperationTable } from './bridge';
import { symmetryFailure } from './files';

/**
 * The model's operations, computed by core. Records go in as they are and
 * come back normalised; a record core leaves unchanged comes back as the
 * very same object, at every level (project, objects, each object, …).
 * Validators throw a plain Error with their English message at the first
 * fault.
 */
export interface ModelOperations {
  validateStitchParams(raw: unknown, context: string): StitchParams;
  validateThreadColor(raw: unknown, fallbackId?: string): PaletteEntry;
  validateIthParams(raw: unknown): IthParams;
  validateDesignObject(raw: unknown, index: number): DesignObject;
  normalizeProject(raw: unknown, fallbackName?: string): Project;
  newProject(settings?: { readonly defaultPalette?: readonly PaletteEntry[]; readonly defaultHoop?: Hoop }): Project;
  normalizeRecentColors(list: readonly unknown[]): string[];
  rememberRecentColors(before: Project, after: Project): Project;
  /**
   * The upkeep of a commit after symmetry propagation: shape generator
   * colours, radial patterns with an edited member dissolved, gradient
   * partners and their symmetry, rotation angles of turned paths,
   * in-the-hoop references and motifs, recently used colours. Answers
   * `after` itself when nothing needed doing; throws SymmetryError
   * ("symmetry.tooLarge").
   */
  commitUpkeep(before: Project, after: Project, options?: CommitUpkeepOptions): Project;
  designNameFor(storedName: unknown, fileBaseName: string): string;
  fileBaseName(path: string): string;
  objectDisplayColor(object: DesignObject, palette: readonly PaletteEntry[]): string;
  colorIdentityKey(entry: PaletteEntry): string;
  sameColor(a: PaletteEntry, b: PaletteEntry): boolean;
  threadLabel(entry: PaletteEntry): string;
  hasThreadIdentity(entry: PaletteEntry): boolean;
  mergePalette(palette: readonly PaletteEntry[], additions: readonly unknown[]): PaletteEntry[];
  usedColorIds(project: Project): string[];
  replacePalette(project: Project, palette: readonly unknown[], replacements?: Readonly<Record<string, string>>): Project;
  relativeLuminance(hex: string): number | null;
  contrastVariant(hex: string, theme: 'light' | 'dark'): 'light' | 'dark';
  reverseWidthProfile(params: StitchParams): StitchParams;
  /** Stitched the other way: subpaths reversed, start locked, satin width profiles mirrored in every mode. */
  reverseObject(object: DesignObject): DesignObject;
  /** A shape generator after its object was reversed: `pathReversed` toggled, `pathStart` in the shape's frame. */
  reversedShapeSpec(spec: Readonly<Record<string, unknown>>, reversed: DesignObject): Readonly<Record<string, unknown>>;
  /** Stitched from that anchor, its start locked (a redwork line takes that subpath first); throws for one that is not there. */
  startObjectAt(object: DesignObject, subpath: number, anchor: number): DesignObject;
  /** A shape generator after its object was started elsewhere: `pathStart` {sub, near} in the shape's frame. */
  startedShapeSpec(spec: Readonly<Record<string, unknown>>, started: DesignObject, subpath: number): Readonly<Record<string, unknown>>;
  /**
   * The objects after an edit map, with points carried along and what the
   * map is: paths, fill guide curves and angle lines, the turn of row,
   * quilt and object angles, and for symmetric or placed objects their other
   * modes and placement. Throws "invalid edit map: …" for a map that does not read.
   */
  mapForEdit(map: EditMap, objects: readonly DesignObject[], points?: readonly Point[]): MappedForEdit;
  /** The shape generator of an object the map moved, or null when the edit dissolves it. */
  shapeSpecAfterEdit(
    spec: Readonly<Record<string, unknown>>,
    moved: DesignObject,
    map: EditMap,
  ): Readonly<Record<string, unknown>> | null;
  satinReach(params: StitchParams): number;
  /** "M x y L … Z" per outline ring of a profiled satin, or null without a usable profile. */
  satinOutlinePathText(path: Path, params: StitchParams): string | null;
  clampSatinWidth(widthMm: number): number;
  defaultStitchParams(mode: string): StitchParams;
  isRetiredTurnStyle(turnStyle: unknown): boolean;
  withoutTurnStyle(params: StitchParams): StitchParams;
  validatePositionCompensation(raw: unknown): PositionCompensation;
  pruneIthReferences(project: Project): Project;
  removeIthReferences(project: Project, ids: readonly string[]): Project;
  dropIthReferencesOfRemovedObjects(before: Project, after: Project): Project;
  remapIthReferences(params: IthParams, idMap: Readonly<Record<string, string>>): IthParams;
  expandIthMotifReferences(project: Project, split: Readonly<Record<string, readonly string[]>>): Project;
  objectGradient(object: DesignObject): unknown;
  isGradientPrimary(object: DesignObject): boolean;
  isGradientPartner(object: DesignObject): boolean;
  withoutGradient(object: DesignObject): DesignObject;
  /** The partner object of a gradient fill (null without a gradient). */
  makeGradientPartner(object: DesignObject, existing?: DesignObject | null): DesignObject | null;
  sanitizeDiagnostic(raw: unknown): Diagnostic | null;
  randomUuid(): string;
  /**
   * Tests only: "sequence" makes new ids count up from
   * 00000000-0000-4000-8000-000000000001; "random" restores random ids.
   */
  useUuidSource(kind: 'sequence' | 'random'): void;
}

/** A geometric edit of selected objects; a rotation's degrees are read modulo 360. */
export type EditMap =
  | { readonly kind: 'translate'; readonly dx: number; readonly dy: number }
  | { readonly kind: 'rotate'; readonly degrees: number; readonly pivot: Point }
  | { readonly kind: 'scale'; readonly sx: number; readonly sy: number; readonly pivot: Point }
  | { readonly kind: 'mirror'; readonly axis: 'horizontal' | 'vertical'; readonly pivot: Point };

export interface MappedForEdit {
  readonly objects: DesignObject[];
  readonly points: Point[];
  readonly affine: Affine;
  /** How a similarity scales and whether it reflects; null for any other map. */
  readonly similarity: { readonly scale: number; readonly reflects: boolean } | null;
}

export interface CommitUpkeepOptions {
  /** false while loading: stored angles stay. */
  readonly trackRotations?: boolean;
  /** false while loading: the design's colours are not recently used ones. */
  readonly rememberColors?: boolean;
}

export type ModelOperationName = keyof ModelOperations;

// Each answers as core gives it; records core leaves unchanged come back
// as the very objects sent.
export const MODEL_OPERATIONS: OperationTable<ModelOperations> = {
  validateStitchParams: {},
  validateThreadColor: {},
  validateIthParams: {},
  validateDesignObject: {},
  normalizeProject: {},
  newProject: {},
  normalizeRecentColors: {},
  rememberRecentColors: {},
  commitUpkeep: {
    request: (before, after, options) => [before, after, options ?? {}],
    refine: symmetryFailure,
  },
  designNameFor: {},
  fileBaseName: {},
  objectDisplayColor: {},
  colorIdentityKey: {},
  sameColor: {},
  threadLabel: {},
  hasThreadIdentity: {},
  mergePalette: {},
  usedColorIds: {},
  replacePalette: {},
  relativeLuminance: {},
  contrastVariant: {},
  reverseWidthProfile: {},
  reverseObject: {},
  reversedShapeSpec: {},
  startObjectAt: {},
  startedShapeSpec: {},
  mapForEdit: { request: (map, objects, points) => [map, objects, points ?? []] },
  shapeSpecAfterEdit: {},
  satinReach: {},
  satinOutlinePathText: {},
  clampSatinWidth: {},
  defaultStitchParams: {},
  isRetiredTurnStyle: {},
  withoutTurnStyle: {},
  validatePositionCompensation: {},
  pruneIthReferences: {},
  removeIthReferences: {},
  dropIthReferencesOfRemovedObjects: {},
  remapIthReferences: {},
  expandIthMotifReferences: {},
  objectGradient: {},
  isGradientPrimary: {},
  isGradientPartner: {},
  withoutGradient: {},
  makeGradientPartner: {},
  sanitizeDiagnostic: {},
  randomUuid: {},
  useUuidSource: { answer: () => undefined },
};
