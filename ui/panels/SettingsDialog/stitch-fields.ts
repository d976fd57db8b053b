// The stitch tab's number fields and choices: the defaults of new objects
// have their own ranges, narrower or wider than an object's properties.
import type { FieldSpec } from '../Properties/field-specs';
import { APPLIQUE_FIELDS, FILL_FIELDS, ITH_FIELDS, QUILT_FIELDS, SATIN_FIELDS } from '../Properties/field-specs';

export const STITCH_DEFAULT_FIELDS = {
  fillSpacing: { key: 'spacingMm', label: 'param.rowSpacing', min: 0.15, max: 1, step: 0.01, digits: 2 },
  fillStitchLength: { key: 'maxStitchLenMm', label: 'param.maxStitchLen', min: 1, max: 7, step: 0.1, digits: 1 },
  fillPullComp: FILL_FIELDS.pullComp,
  satinWidth: SATIN_FIELDS.width,
  satinSpacing: SATIN_FIELDS.spacing,
  satinMaxStitch: SATIN_FIELDS.maxStitch,
  runningStitchLength: { key: 'stitchLenMm', label: 'param.coverRunLen', min: 1, max: 5, step: 0.1, digits: 1 },
  runningDynamic: { key: 'runningDynamicStrength', label: 'param.runningDynamic', min: 0, max: 10, step: 1, digits: 0 },
  appliquePlacement: APPLIQUE_FIELDS.placement,
  appliqueTack: APPLIQUE_FIELDS.tack,
  appliqueCoverWidth: APPLIQUE_FIELDS.coverWidth,
  ithStitchLength: ITH_FIELDS.stitchLength,
  ithFrontSeamOffset: ITH_FIELDS.frontSeamOffset,
  ithAllowance: ITH_FIELDS.allowance,
  quiltSize: QUILT_FIELDS.size,
  quiltAngle: QUILT_FIELDS.angle,
  quiltStitchLength: QUILT_FIELDS.stitchLength,
} as const satisfies Record<string, FieldSpec>;

export const FILL_UNDERLAYS = ['none', 'centerWalk', 'edgeRun', 'zigzag', 'centerZigzag'] as const;
export const SATIN_UNDERLAYS = ['none', 'centerWalk', 'zigzag', 'centerZigzag'] as const;
export const FILL_PATTERNS = ['standard', 'brick', 'diagonal', 'random', 'lanes', 'wave', 'tile', 'crosshatch', 'contour', 'satin'] as const;
export const SATIN_CAPS = ['auto', 'none', 'both', 'start', 'end'] as const;
export const FABRICS = ['tint', 'smooth', 'teddy', 'waffle'] as const;
export const COVER_STITCHES = [
  ['satin', 'param.coverSatin'],
  ['running', 'param.coverRunning'],
  ['none', 'param.coverNone'],
] as const;

/** The machine tab's fields, each writing one top-level setting. */
export const MACHINE_FIELDS = {
  trimThresholdMm: { key: 'trimThresholdMm', label: 'settings.trimDistance', min: 1, max: 30, step: 1, digits: 0 },
  tieStitchMm: { key: 'tieStitchMm', label: 'settings.tieStitch', min: 0.3, max: 2, step: 0.1, digits: 1 },
  machineSpeedSpm: { key: 'machineSpeedSpm', label: 'settings.speed', min: 100, max: 1200, step: 50, digits: 0 },
} as const satisfies Record<string, FieldSpec>;

/** A satin default's width as stored: within what a new column may take. */
export function satinWidthSetting(mm: number): number {
  return Math.min(8, Math.max(1, mm));
}
