// Records of the stitch planner that leave core, and the diagnostic every
// calculation failure carries.
import type { PaletteEntry } from './palette';

export type StitchCommandName = 'stitch' | 'jump' | 'trim' | 'colorChange' | 'stop' | 'end';

export interface StitchCommand {
  readonly x: number;
  readonly y: number;
  readonly cmd: StitchCommandName;
}

export interface PlanStats {
  readonly stitchCount: number;
  readonly jumpCount: number;
  readonly trimCount: number;
  readonly colorChanges: number;
  readonly stops: number;
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
  readonly threadMm: number;
  readonly estMinutes: number;
}

export interface StopHint {
  readonly stitchIndex: number;
  readonly messageKey: string;
  readonly params?: Readonly<Record<string, unknown>>;
  readonly objectId: string;
}

export interface PlanNotice {
  readonly objectId: string;
  readonly messageKey: 'ith.parts.separate' | 'quilt.joinUnavailable';
}

export interface StitchPlan {
  readonly stitches: readonly StitchCommand[];
  readonly threadOrder: readonly PaletteEntry[];
  readonly stopHints: readonly StopHint[];
  readonly stats: PlanStats;
  readonly positionCompensation?: Readonly<Record<string, unknown>>;
  readonly notices?: readonly PlanNotice[];
}

export interface OwnerRange {
  readonly start: number;
  readonly end: number;
  readonly objectId: string;
}

export interface Diagnostic {
  readonly stage?: string;
  readonly objectId?: string;
  readonly objectName?: string;
  readonly objectIndex?: number;
  readonly messageKey?: string;
  readonly messageParams?: { readonly chars: string };
}

/** One finding of the design checks, at a spot in design millimetres. */
export interface CheckMessage {
  readonly objectId: string;
  readonly severity: 'warn' | 'error';
  readonly messageKey: string;
  readonly messageParams?: Readonly<Record<string, string>>;
  readonly at: { readonly x: number; readonly y: number };
}

/** A plan without its command list: what travels beside the packed arrays. */
export type PlanMeta = Omit<StitchPlan, 'stitches'>;

/**
 * The transfer form of a plan: two flat arrays and the other fields.
 * Command codes: stitch 0, jump 1, trim 2, colorChange 3, stop 4, end 5
 * (the stitch-document file numbers stop and colorChange the other way).
 */
export interface PackedPlan {
  /** x0, y0, x1, y1, … one pair per command. */
  readonly xy: Float64Array;
  readonly commands: Uint8Array;
  readonly meta: PlanMeta;
  readonly owners: readonly OwnerRange[];
}

/** The five machine settings every computation depends on. */
export interface SettingsSnapshot {
  readonly maxSatinStitchMm: number;
  readonly runningDynamicStrength: number;
  readonly trimThresholdMm: number;
  readonly tieStitchMm: number;
  readonly machineSpeedSpm: number;
}

/** What a compile may be asked for; every field is optional. */
export interface CompileOptions {
  readonly tieStitches?: boolean;
  readonly multiHoop?: boolean;
  readonly stopAfterRegistration?: boolean;
  readonly ithFrameRootId?: string;
}
