// The project document as core's normalizeProject returns it: fields in a
// fixed order, optional fields absent. Records are immutable; an edit
// builds a new record sharing every unchanged part, and identity decides
// dirty state and cache hits.
import type { PaletteEntry } from './palette';
import type { Path } from './path';
import type { StitchMode, StitchParams } from './stitch-params';

export type Affine = readonly [number, number, number, number, number, number];

export interface Hoop {
  readonly name: string;
  readonly widthMm: number;
  readonly heightMm: number;
  /** Absent: mounted on the left. */
  readonly mountSide?: 'left' | 'right' | 'both' | 'inner' | 'none';
}

export interface BackgroundImage {
  /** An image data URL. */
  readonly dataUrl: string;
  readonly xMm: number;
  readonly yMm: number;
  readonly widthMm: number;
  readonly heightMm: number;
  readonly opacity: number;
  readonly visible: boolean;
  readonly locked?: true;
  readonly rotationDeg?: number;
}

export interface PositionCompensation {
  readonly enabled: boolean;
  readonly modelVersion: 1;
  readonly strengthPct: number;
  readonly rangeMm: number;
  readonly maxShiftMm: number;
}

export interface SymmetryRef {
  readonly linkId: string;
  readonly sourceId: string;
  readonly variant: number;
  readonly variants?: readonly number[];
  readonly componentKey?: string;
}

export interface PatternPose {
  readonly part: number;
  readonly angle: number;
  readonly x: number;
  readonly y: number;
  readonly rigid: boolean;
  readonly sourceAngleDeg?: number;
  readonly sourceRevision?: string;
}

export interface DesignObject {
  readonly id: string;
  readonly name: string;
  readonly path: Path;
  readonly colorId: string;
  readonly params: StitchParams;
  /** A rigid placement [a, b, c, d, e, f]: x' = a·x + c·y + e, y' = b·x + d·y + f. */
  readonly stitchPlacement?: Affine;
  readonly symmetry?: SymmetryRef;
  readonly visible: boolean;
  readonly locked: boolean;
  /** Stitch-font glyph source; its own reader checks it. */
  readonly stitchSource?: Readonly<Record<string, unknown>>;
  readonly groupId?: string;
  readonly genId?: string;
  readonly textCharacter?: string;
  readonly patternPose?: PatternPose;
  readonly trimAfter?: 'trim' | 'jump';
  readonly stopAfter?: true;
  readonly rotationDeg?: number;
  readonly registration?: true;
  readonly bastingFrame?: true;
  readonly startLocked?: true;
  readonly paramsByMode?: Readonly<Partial<Record<StitchMode, StitchParams>>>;
}

export interface ManualHoop {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly rot?: 90;
}

export interface Project {
  readonly positionCompensation?: PositionCompensation;
  readonly designName: string;
  readonly objects: readonly DesignObject[];
  readonly palette: readonly PaletteEntry[];
  /** Up to 8 colours "#rrggbb", most recent first. */
  readonly recentColors?: readonly string[];
  readonly hoop: Hoop;
  readonly image: BackgroundImage | null;
  readonly groupNames?: Readonly<Record<string, string>>;
  /** Generator records; their own reader checks them. */
  readonly generators?: Readonly<Record<string, Readonly<Record<string, unknown>>>>;
  readonly manualHoops?: readonly ManualHoop[];
  readonly multiHoopMode?: 'manual';
  readonly multiHoopOffsetMm?: { readonly x: number; readonly y: number };
  readonly bundlePatches?: true;
  readonly patchTackStops?: 'once';
  readonly symmetryAxes?: Readonly<Record<string, unknown>>;
  readonly symmetryLinks?: Readonly<Record<string, unknown>>;
}
