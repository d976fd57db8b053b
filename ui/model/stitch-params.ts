// Stitch parameters by mode, as core's validateStitchParams returns them:
// `mode` first, optional keys absent rather than undefined or null.
import type { Point } from './path';

export type FillUnderlay = 'none' | 'centerWalk' | 'edgeRun' | 'zigzag' | 'centerZigzag' | 'grid';
export type SatinUnderlay = 'none' | 'centerWalk' | 'zigzag' | 'centerZigzag';
export type FillPattern =
  | 'standard' | 'brick' | 'diagonal' | 'random' | 'lanes' | 'wave' | 'tile'
  | 'crosshatch' | 'contour' | 'satin' | 'meander' | 'chevron';

export interface Gradient {
  readonly colorId: string;
  readonly position: number;
  readonly width: number;
  readonly reversed?: true;
  /** 2 marks the partner object of a gradient pair. */
  readonly part?: 2;
  readonly seed?: number;
  readonly overlapMm?: number;
}

export interface FillParams {
  readonly mode: 'fill';
  readonly angleDeg: number;
  readonly spacingMm: number;
  readonly maxStitchLenMm: number;
  readonly pullCompMm: number;
  readonly underlay: FillUnderlay;
  readonly pullCompPct?: number;
  readonly pattern?: FillPattern;
  readonly patternAngleDeg?: number;
  readonly satinSplitMm?: number;
  readonly fanDensity?: 'off' | 'normal' | 'strong';
  readonly edgeContour?: boolean;
  readonly coverThin?: true;
  readonly fillAngleLines?: readonly { readonly start: Point; readonly end: Point }[];
  readonly guidePathId?: string;
  readonly guideCurve?: readonly Point[];
  readonly guideMode?: 'across';
  readonly guideDerived?: true;
  readonly gradient?: Gradient;
}

export interface WidthProfilePoint {
  readonly position: number;
  readonly widthMm: number;
}

export interface SatinParams {
  readonly mode: 'satin';
  readonly pathRole?: 'centerline';
  readonly subpathWidthProfiles?: readonly (readonly WidthProfilePoint[])[];
  readonly widthMm: number;
  readonly spacingMm: number;
  readonly widthProfile?: readonly WidthProfilePoint[];
  readonly underlay: SatinUnderlay;
  readonly style?: 'auto' | 'centerline' | 'contour';
  readonly cap?: 'auto' | 'none' | 'start' | 'end' | 'both';
  readonly tiltDeg?: number;
  readonly foam?: true;
  readonly autoDensity?: true;
  readonly maxStitchLenMm?: number;
}

export interface RunningParams {
  readonly mode: 'running';
  readonly stitchLenMm: number;
  readonly bean?: true;
  readonly basting?: true;
  readonly style?: 'plain' | 'bean' | 'hand' | 'cross' | 'rope' | 'chain';
  readonly styleWidthMm?: number;
  readonly stylePitchMm?: number;
  readonly handStrength?: number;
  readonly dynamicStrength?: number;
  readonly route?: 'centerline' | 'redwork';
  readonly redworkGapMm?: number;
}

export interface QuiltParams {
  readonly mode: 'quilt';
  readonly pattern:
    | 'lines' | 'diamonds' | 'waves' | 'honeycomb' | 'zigzag' | 'circles' | 'windmills'
    | 'circles3' | 'stars' | 'stars2' | 'stars3' | 'triangles1' | 'triangles2';
  readonly sizeMm: number;
  readonly angleDeg: number;
  readonly stitchLenMm: number;
  readonly style: 'plain' | 'bean' | 'double';
  readonly frame: true;
}

export interface AppliqueParams {
  readonly mode: 'applique';
  readonly placementStitchLenMm: number;
  readonly tackStitchLenMm: number;
  readonly coverWidthMm: number;
  readonly coverSpacingMm: number;
  readonly fabricHex: string;
  readonly coverStitch: 'satin' | 'running' | 'none';
  readonly coverRunStitchLenMm: number;
  readonly coverRunBean: boolean;
  readonly fabric?: 'teddy' | 'waffle' | 'smooth';
  readonly isPatch?: true;
  readonly coverGaps?: readonly { readonly sub: number; readonly from: number; readonly to: number }[];
  readonly maxStitchLenMm?: number;
}

export interface ManualParams {
  readonly mode: 'manual';
  readonly tie?: false;
  readonly splitLong?: false;
}

export interface NoneParams {
  readonly mode: 'none';
}

export type IthKind = 'turn-flat' | 'turn-filled' | 'raw-edge' | 'envelope' | 'zip-pouch';

export interface IthOpening {
  readonly ring: number;
  readonly position: number;
  readonly lengthMm: number;
  readonly purpose: 'turn' | 'fill';
}

export interface IthLayer {
  readonly id: string;
  readonly name: string;
  readonly location: 'top' | 'bottom';
  readonly face: 'right' | 'wrong';
}

export interface IthStep {
  readonly id: string;
  readonly kind: 'placement' | 'fix' | 'motif' | 'seam' | 'action' | 'finish';
  readonly construction?: 'zip-guide' | 'zip-tack' | 'zip-upper' | 'zip-lower';
  readonly seamRole?: 'outer' | 'lining';
  readonly action?: 'open-zipper' | 'attach-parts';
  readonly messageKey?: string;
  readonly note?: string;
  readonly useOpenings?: boolean;
  readonly layerIds?: readonly string[];
  readonly objectIds?: readonly string[];
}

export interface IthEnvelope {
  readonly start: Point;
  readonly end: Point;
  readonly overlapMm: number;
  readonly hemMm: number;
}

export interface IthZip {
  readonly start: Point;
  readonly end: Point;
  readonly teethWidthMm: number;
  readonly stitchOffsetMm: number;
  readonly foldMm: number;
  readonly sliderPosition: number;
  readonly clearanceMm: number;
  readonly hardware: readonly { readonly center: Point; readonly radiusMm: number }[];
}

export interface IthAttachment {
  readonly partId: string;
  readonly position: Point;
  readonly angleDeg: number;
}

export interface IthParams {
  readonly mode: 'ith';
  readonly kind: IthKind;
  readonly stitchLenMm: number;
  readonly passes: 1 | 2;
  readonly frontSeamOffsetMm: number;
  readonly allowanceMm: number;
  readonly openings: readonly IthOpening[];
  readonly layers: readonly IthLayer[];
  readonly steps: readonly IthStep[];
  readonly preparedPartIds: readonly string[];
  readonly envelope?: IthEnvelope;
  readonly zip?: IthZip;
  readonly attachments?: readonly IthAttachment[];
}

export type StitchParams =
  | FillParams | SatinParams | RunningParams | QuiltParams | AppliqueParams | IthParams
  | ManualParams | NoneParams;

export type StitchMode = StitchParams['mode'];
