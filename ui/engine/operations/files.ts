// The project files, stitch documents, shapes, generators and symmetry operations of core, as the interface calls them.

import type { PaletteEntry } from '../../model/palette';
import type { Path, Point } from '../../model/path';
import type { Affine, DesignObject, Project } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { translate } from '../../messages/i18n';
import type { OperationTable } from './bridge';

/** A failure of a symmetry edit: the message is a "symmetry." message key. */
export class SymmetryError extends Error {
  override readonly name = 'SymmetryError';
}

/** A problem of an in-the-hoop project, found while assigning motifs. */
export interface IthIssue {
  readonly objectId: string;
  readonly objectName: string;
  readonly stage: 'ith-validation';
  /** An "ith.error." message key. */
  readonly messageKey: string;
}

export interface IthExpansion {
  /** The project with its motif steps rewritten. */
  readonly project: Project;
  /** Motif object id → the id of the in-the-hoop object it is stitched in. */
  readonly owners: Readonly<Record<string, string>>;
  readonly issues: readonly IthIssue[];
}

export type IthContainment = 'inside' | 'partial' | 'outside';

export type StitchCommandName = 'stitch' | 'jump' | 'trim' | 'stop' | 'colorChange' | 'end';

export interface StitchBlock {
  readonly id: string;
  readonly color: PaletteEntry;
  readonly stitches: readonly { readonly x: number; readonly y: number; readonly cmd: StitchCommandName }[];
  readonly name?: string;
  readonly hidden?: true;
  readonly source?: { readonly object: DesignObject };
}

export interface StitchDoc {
  readonly name: string;
  readonly sourceFormat: 'dst' | 'pes' | 'jef' | 'tap' | 'exp';
  readonly blocks: readonly StitchBlock[];
  readonly palette: readonly PaletteEntry[];
  readonly recentColors?: readonly string[];
}

export interface StitchGlyph {
  readonly character: string;
  readonly stitches: readonly { readonly cmd: StitchCommandName; readonly x: number; readonly y: number }[];
  readonly threads: readonly { readonly id: string; readonly name: string; readonly hex: string }[];
  readonly advanceMm: number;
  readonly baselineMm: number;
  readonly offsetXMm: number;
}

export interface StitchFont {
  readonly id: string;
  readonly contentVersion: string;
  readonly name: string;
  readonly family: string;
  readonly sizeLabel: string;
  readonly nominalHeightMm: number;
  readonly multicolor?: boolean;
  readonly capHeightMm?: number;
  readonly letterSpacingMm: number;
  readonly wordSpacingMm: number;
  readonly glyphs: Readonly<Record<string, StitchGlyph>>;
  readonly source: 'bx' | 'letters' | 'backup';
  readonly favorite?: true;
}

export type ShapeName =
  | 'rect' | 'roundRect' | 'ellipse' | 'diamond' | 'pie' | 'trapezoid' | 'triangle' | 'polygon' | 'star'
  | 'donut' | 'moon' | 'heart' | 'cross' | 'arrow' | 'drop' | 'cloud' | 'bubble' | 'flower';

export interface ShapeBox {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export interface ShapeSpec {
  readonly kind: 'shape';
  readonly placement?: Affine;
  readonly pathReversed?: true;
  readonly pathStart?: { readonly sub: number; readonly near: Point };
  readonly shape: ShapeName;
  readonly box: ShapeBox;
  readonly params: Readonly<Record<string, number>>;
  readonly rotationDeg?: number;
  readonly colorId: string;
  readonly stitch: StitchParams;
  readonly name: string;
}

/** How a shape parameter is read and shown: a whole number, a share of the box (shown in percent), or degrees. */
export type ShapeParamUnit = 'count' | 'fraction' | 'degrees';

/** One row of the shape parameter table, with the bounds the shape's box allows. */
export interface ShapeParamRow {
  readonly key: string;
  /** The message key naming the parameter. */
  readonly label: string;
  readonly default: number;
  readonly min: number;
  readonly max: number;
  readonly unit: ShapeParamUnit;
}

/** A parameter grip of a shape: where it sits, which way it moves, and the track it runs along. */
export interface ShapeGrip {
  readonly key: string;
  /** The message key naming the grip. */
  readonly label: string;
  readonly p: Point;
  readonly axis: 'x' | 'y' | 'radial';
  readonly guide?: readonly [Point, Point];
}

/** Text, stitch-text, shape and pattern generators as stored (kind tells them apart). */
export type GeneratorSpec = ShapeSpec | (Readonly<Record<string, unknown>> & { readonly kind: 'text' | 'stitch-text' | 'pattern' });

export interface SymmetryAxis {
  readonly id: string;
  readonly name: string;
  readonly center: Point;
  readonly angleDeg: number;
  readonly count: number;
  readonly visible: boolean;
  readonly locked: boolean;
}

export interface SymmetryLink {
  readonly id: string;
  readonly axisId: string;
  readonly sourceIds: readonly string[];
  readonly joined?: Readonly<Record<string, unknown>>;
}

export interface WidthProfilePoint {
  readonly position: number;
  readonly widthMm: number;
}

export interface JoinedComponent {
  readonly key: string;
  readonly variants: readonly number[];
  readonly path: Path;
  readonly centerline: boolean;
  readonly profiles?: readonly (readonly WidthProfilePoint[])[];
}

export interface JoinedResult {
  readonly source: Path;
  readonly components: readonly JoinedComponent[];
}

export interface GlyphAliasEntry {
  readonly index: number;
  readonly name?: string;
}

/** What the alias helpers need of an outline font. */
export interface GlyphFontInfo {
  readonly glyphCount: number;
  readonly cmap: Readonly<Record<string, number>>;
  readonly names: readonly string[];
  /** Code points of each glyph, by glyph index (for the glyph list). */
  readonly unicodes?: readonly (readonly number[])[];
  /** Outline commands of each glyph, by glyph index (for the glyph list). */
  readonly outlines?: readonly (readonly GlyphOutlineCommand[])[];
}

export interface GlyphOutlineCommand {
  readonly type: 'M' | 'L' | 'Q' | 'C' | 'Z';
  readonly x?: number;
  readonly y?: number;
  readonly x1?: number;
  readonly y1?: number;
  readonly x2?: number;
  readonly y2?: number;
}

export interface GlyphListEntry {
  readonly index: number;
  readonly character: string | null;
  readonly name: string;
}

/** What copies of linked objects need of the project they came from. */
export interface SymmetryCopyData {
  readonly joinedMembers: Readonly<Record<string, readonly string[]>>;
  readonly symmetryAxes: Readonly<Record<string, unknown>>;
  readonly symmetryLinks: Readonly<Record<string, unknown>>;
  readonly groupNames: Readonly<Record<string, string>>;
  readonly shapeGenerators: Readonly<Record<string, unknown>>;
}

/** What the transforms and sector tests need of an axis. */
export type AxisGeometry = Pick<SymmetryAxis, 'center' | 'angleDeg' | 'count'>;

export interface FileOperations {
  /** Reads a project file of any version 1 to 16; throws Error with the reader's English message. */
  parseProject(text: string, fallbackName?: string): Project;
  /** The file text at the lowest version that holds the design; throws Error on a refusal. */
  serializeProject(project: Project, previewDataUrl?: string): string;
  projectFileVersion(project: Project): number;
  isProjectFileName(fileName: string): boolean;
  /** Blocks get new ids on every read. */
  parseStitchDoc(text: string): StitchDoc;
  serializeStitchDoc(doc: StitchDoc): string;
  stitchDocFileVersion(doc: StitchDoc): number;
  isStitchDocFileName(fileName: string): boolean;
  /** Assigns the objects inside in-the-hoop outlines to their motif steps; problems come back as issues. */
  expandIthProject(project: Project): IthExpansion;
  ithContainment(objectPath: Path, ithPath: Path): IthContainment;

  /** The stored form, or null for a record the reader gives up on. */
  readGenerator(raw: unknown): GeneratorSpec | null;
  isPrivateGlyphCharacter(text: string): boolean;
  dissolveRetiredStitchBuilds(rawProject: unknown, fileVersion: number): unknown;
  validateStitchGlyph(raw: unknown): StitchGlyph;
  validateStitchFont(raw: unknown): StitchFont;
  validateStitchSource(raw: unknown, subpathCount: number): Readonly<Record<string, unknown>>;
  stitchSourceColors(object: DesignObject): string[];
  /** The mapping from glyph to design coordinates as an affine. */
  placeStitchGlyph(object: DesignObject): Affine;

  /**
   * The character a glyph is typed with: its own, its existing alias, or a
   * new private-use alias. `font` is {glyphCount, cmap: {"<code point>": index}, names}.
   */
  allocateGlyphAlias(
    font: GlyphFontInfo,
    glyph: { readonly index: number; readonly character: string | null; readonly name?: string },
    aliases: Readonly<Record<string, GlyphAliasEntry>>,
    text: string,
  ): { character: string; aliases: Record<string, GlyphAliasEntry> };
  glyphIndexFor(font: GlyphFontInfo, character: string, alias: GlyphAliasEntry | null): number;
  /** The glyphs worth offering in the glyph picker; kept per font record. */
  fontGlyphList(font: GlyphFontInfo): readonly GlyphListEntry[];

  readShapeSpec(raw: unknown): ShapeSpec | null;
  buildShape(shape: ShapeName, box: ShapeBox, params?: Readonly<Record<string, unknown>>): Path;
  shapePath(spec: ShapeSpec): Path;
  shapeObject(spec: ShapeSpec, generatorId: string, existing?: DesignObject | null): DesignObject;
  pathTransform(from: Path, to: Path): Affine | null;
  shapeRatio(shape: ShapeName): number;
  trapezoidAngleBound(widthMm: number, heightMm: number): number;
  usesNewerShapes(generator: GeneratorSpec): boolean;
  /** The shape's parameters in table order; without a box the trapezoid's angles take that of a 1.5 × 1 box. */
  shapeParams(shape: ShapeName, box?: ShapeBox | null): ShapeParamRow[];
  /** The grips of a shape in its box. */
  shapeHandles(shape: ShapeName, box: ShapeBox, params: Readonly<Record<string, unknown>>): ShapeGrip[];
  /** The value a grip dragged to the pointer (in the box's frame) gives, clamped; null for a shape without that grip. */
  shapeParamFromHandle(shape: ShapeName, box: ShapeBox, key: string, pointer: Point, previous: number): number | null;
  /** The grips of a stored shape in design coordinates, through its rotation and placement. */
  shapeSpecHandles(spec: ShapeSpec): ShapeGrip[];
  /** The value a grip of a stored shape dragged to a design point gives; null when there is no such grip. */
  shapeSpecParamFromHandle(spec: ShapeSpec, key: string, pointer: Point): number | null;

  symmetryTransforms(axis: AxisGeometry): Affine[];
  transformStitchParams(params: StitchParams, transform: Affine): StitchParams;
  transformObject(object: DesignObject, transform: Affine): DesignObject;
  sectorSides(axis: AxisGeometry, sector: number, point: Point): number[];
  inSector(axis: AxisGeometry, sector: number, point: Point): boolean;
  clampToSector(axis: AxisGeometry, sector: number, point: Point, minDist?: number): Point;
  onSameBoundary(axis: AxisGeometry, sector: number, a: Point, b: Point): boolean;
  symmetrySector(axis: AxisGeometry, point: Point): number;

  /** The registry's edits throw SymmetryError (message a "symmetry." key) and answer the same project when nothing changed. */
  linkSymmetry(project: Project, axisId: string, objectIds: readonly string[]): Project;
  /**
   * Copies already in the project as plain objects placed where they stand;
   * with linkCopies, copy links copied whole are made again on their carried
   * axis when the project has it or no axis at all.
   */
  relinkSymmetryCopies(
    project: Project,
    data: SymmetryCopyData,
    copies: readonly { readonly original: DesignObject; readonly copyId: string }[],
    linkCopies: boolean,
  ): Project;
  regenerateCopyLink(project: Project, link: SymmetryLink): Project;
  unlinkSymmetry(project: Project, linkIds: readonly string[]): Project;
  retainSymmetrySelection(project: Project, ids: readonly string[]): Project;
  editSymmetryAxis(project: Project, axisId: string, changes: Partial<Omit<SymmetryAxis, 'id'>>): Project;
  deleteSymmetryAxis(project: Project, axisId: string): Project;
  syncSymmetryOfGradientPartners(project: Project): Project;
  symmetrySelection(project: Project, ids: readonly string[]): string[];
  propagateSymmetry(before: Project, after: Project): Project;
  clampStrokeToSector(points: readonly Point[], axis: AxisGeometry, sector: number, minDist?: number): Point[];

  clipToSector(path: Path, axis: AxisGeometry, sector: number): Path;
  joinedSymmetry(
    path: Path,
    axis: AxisGeometry,
    sector: number,
    widthProfile?: readonly WidthProfilePoint[] | null,
    defaultWidth?: number,
  ): JoinedResult;
  createJoinedSymmetry(project: Project, axisId: string, objectIds: readonly string[], sector: number): Project;
  rebuildJoinedLink(project: Project, link: SymmetryLink): Project;
  editJoinedSource(project: Project, linkId: string, path: Path): Project;
  /** Preview copies of an object joined in a sector, ids "joined-preview-<n>". */
  joinedPreviewObjects(object: DesignObject, axis: AxisGeometry, sector: number): DesignObject[];
}

// The registry's edits (and the joined geometry they use) fail with a
// "symmetry." message key.
export function symmetryFailure(error: Error): Error {
  return error.constructor === Error && error.message.startsWith('symmetry.') ? new SymmetryError(error.message) : error;
}
const symmetryEdit = { refine: symmetryFailure } as const;

/**
 * The largest project or stitch-document text core reads (its memory budget:
 * a reading takes some fifteen times the text, and the module's heap never
 * shrinks). A text of more UTF-16 units has at least as many bytes, so it is
 * refused here, before it is copied into the module, with core's own message.
 */
export const MAX_DOCUMENT_TEXT_BYTES = 64 * 1024 * 1024;

function withinBudget(text: string, message: string): string {
  if (typeof text === 'string' && text.length > MAX_DOCUMENT_TEXT_BYTES) throw new Error(message);
  return text;
}

/**
 * A save core refused because the reader would refuse its text, for its size
 * or its number of values: saving it would leave a file that cannot be opened
 * again. Its message is the catalogue's "documents.tooLargeToSave".
 */
export class DocumentTooLargeToSaveError extends Error {
  override readonly name = 'DocumentTooLargeToSaveError';
  constructor() {
    super(translate('documents.tooLargeToSave'));
  }
}

function tooLargeToSave(error: Error): Error {
  return error.constructor === Error && error.message === 'documents.tooLargeToSave' ? new DocumentTooLargeToSaveError() : error;
}

export const FILE_OPERATIONS: OperationTable<FileOperations> = {
  parseProject: {
    request: (text, fallbackName) => [withinBudget(text, 'Project file too large (more than 64 MiB)'), fallbackName ?? ''],
  },
  serializeProject: {
    request: (project, preview) => (preview === undefined ? [project] : [project, preview]),
    refine: tooLargeToSave,
  },
  projectFileVersion: {},
  isProjectFileName: {},
  parseStitchDoc: { request: (text) => [withinBudget(text, 'Stitch document too large (more than 64 MiB)')] },
  serializeStitchDoc: { refine: tooLargeToSave },
  stitchDocFileVersion: {},
  isStitchDocFileName: {},
  expandIthProject: {},
  ithContainment: {},
  readGenerator: {},
  isPrivateGlyphCharacter: {},
  dissolveRetiredStitchBuilds: {},
  validateStitchGlyph: {},
  validateStitchFont: {},
  validateStitchSource: {},
  stitchSourceColors: {},
  placeStitchGlyph: {},
  allocateGlyphAlias: {},
  glyphIndexFor: {},
  fontGlyphList: { cache: 'first-argument' },
  readShapeSpec: {},
  buildShape: { request: (shape, box, params) => [shape, box, params ?? {}] },
  shapePath: {},
  shapeObject: { request: (spec, generatorId, existing) => [spec, generatorId, existing ?? null] },
  pathTransform: {},
  shapeRatio: {},
  trapezoidAngleBound: {},
  usesNewerShapes: {},
  shapeParams: { request: (shape, box) => [shape, box ?? null] },
  shapeHandles: {},
  shapeParamFromHandle: {},
  shapeSpecHandles: {},
  shapeSpecParamFromHandle: {},
  symmetryTransforms: {},
  transformStitchParams: {},
  transformObject: {},
  sectorSides: {},
  inSector: {},
  clampToSector: { request: (axis, sector, point, minDist) => [axis, sector, point, minDist ?? 0] },
  onSameBoundary: {},
  symmetrySector: {},
  linkSymmetry: symmetryEdit,
  relinkSymmetryCopies: {},
  regenerateCopyLink: symmetryEdit,
  unlinkSymmetry: symmetryEdit,
  retainSymmetrySelection: symmetryEdit,
  editSymmetryAxis: symmetryEdit,
  deleteSymmetryAxis: symmetryEdit,
  syncSymmetryOfGradientPartners: symmetryEdit,
  symmetrySelection: {},
  propagateSymmetry: symmetryEdit,
  clipToSector: symmetryEdit,
  joinedSymmetry: {
    ...symmetryEdit,
    request: (path, axis, sector, widthProfile, defaultWidth) => [path, axis, sector, widthProfile ?? null, defaultWidth ?? 2],
  },
  createJoinedSymmetry: symmetryEdit,
  rebuildJoinedLink: symmetryEdit,
  editJoinedSource: symmetryEdit,
  joinedPreviewObjects: {},
  // A stroke crosses as [x0, y0, x1, y1, …].
  clampStrokeToSector: {
    request: (points, axis, sector, minDist) => [points.flatMap((p) => [p.x, p.y]), axis, sector, minDist ?? 0],
    answer: (value) => {
      const out = value as number[];
      const result: Point[] = [];
      for (let i = 0; i + 1 < out.length; i += 2) result.push({ x: out[i]!, y: out[i + 1]! });
      return result;
    },
  },
};
