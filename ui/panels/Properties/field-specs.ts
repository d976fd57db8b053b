// The number fields of the stitch-mode sections: the params key each one
// writes and its range, step and decimals. The sections draw their fields
// from these tables, so what the panel lets a person type is written once.
import type { MessageKey } from '../../messages/i18n';

export interface FieldSpec {
  /** The params key written. */
  readonly key: string;
  readonly label: MessageKey;
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly digits: number;
  readonly unit?: string;
}

const spec = (key: string, label: MessageKey, min: number, max: number, step: number, digits: number, unit?: string): FieldSpec =>
  unit === undefined ? { key, label, min, max, step, digits } : { key, label, min, max, step, digits, unit };

/** Below this row or stitch spacing the stitches lie so dense that the field warns. */
export const DENSE_SPACING_MM = 0.2;
/** The split of satin rows when the setting of the longest satin stitch is not positive. */
export const FALLBACK_SATIN_SPLIT_MM = 20;

export const FILL_FIELDS = {
  angle: spec('angleDeg', 'param.angle', 0, 180, 1, 0),
  spacing: spec('spacingMm', 'param.rowSpacing', 0.15, 3, 0.01, 2),
  stitchLength: spec('maxStitchLenMm', 'param.maxStitchLen', 1, 5, 0.1, 1),
  laneAngle: spec('patternAngleDeg', 'fill.laneAngle', 8, 172, 5, 0),
  /** The upper bound is the setting of the longest satin stitch. */
  satinSplit: spec('satinSplitMm', 'fill.satinSplit', 0, FALLBACK_SATIN_SPLIT_MM, 0.5, 1),
  pullComp: spec('pullCompMm', 'param.pullComp', 0, 1, 0.05, 2, 'mm'),
  pullCompPct: spec('pullCompPct', 'param.pullCompPct', 0, 15, 0.5, 1),
} as const;

/** A lane fill's angle between neighbouring lanes when none is stored. */
export const DEFAULT_LANE_ANGLE = 30;

export const QUILT_FIELDS = {
  size: spec('sizeMm', 'quilt.size', 1, 100, 0.5, 1),
  angle: spec('angleDeg', 'param.angle', 0, 180, 1, 0),
  stitchLength: spec('stitchLenMm', 'param.stitchLen', 1, 5, 0.1, 1),
} as const;

export const POSITION_FIELDS = {
  strength: spec('strengthPct', 'position.strength', 0, 10, 0.1, 1),
  range: spec('rangeMm', 'position.range', 1, 100, 1, 0),
  limit: spec('maxShiftMm', 'position.limit', 0.1, 3, 0.1, 1),
} as const;

/** The gradient's overlap slider runs linearly over this span. */
export const GRADIENT_OVERLAP_MM = { min: 0.8, max: 3.4, unset: 1.7 } as const;

export const RUNNING_FIELDS = {
  stitchLength: spec('stitchLenMm', 'param.stitchLen', 1, 5, 0.1, 1),
  dynamic: spec('dynamicStrength', 'param.runningDynamic', 0, 10, 1, 0),
  redworkGap: spec('redworkGapMm', 'redwork.gap', 0, 1, 0.05, 2),
  handStrength: spec('handStrength', 'param.handStrength', 0, 1, 0.1, 1),
  styleWidth: spec('styleWidthMm', 'param.styleWidth', 0.8, 8, 0.1, 1),
  chainWidth: spec('styleWidthMm', 'param.styleWidth', 0.3, 1.5, 0.1, 1),
  stylePitch: spec('stylePitchMm', 'param.stylePitch', 0.2, 12, 0.1, 1),
  ropeAdvance: spec('stylePitchMm', 'param.styleAdvance', 0.2, 0.5, 0.05, 2),
} as const;

export const APPLIQUE_FIELDS = {
  placement: spec('placementStitchLenMm', 'param.placementLen', 1, 5, 0.1, 1),
  tack: spec('tackStitchLenMm', 'param.tackLen', 1, 5, 0.1, 1),
  coverWidth: spec('coverWidthMm', 'param.coverWidth', 1.5, 6, 0.1, 1),
  coverSpacing: spec('coverSpacingMm', 'param.coverSpacing', 0.2, 1, 0.01, 2),
  coverRunLength: spec('coverRunStitchLenMm', 'param.coverRunLen', 1, 5, 0.1, 1),
} as const;

export const SATIN_FIELDS = {
  tilt: spec('tiltDeg', 'satin.tilt', -60, 60, 5, 0),
  width: spec('widthMm', 'param.width', 1, 8, 0.1, 1),
  foamWidth: spec('widthMm', 'param.width', 4, 7, 0.1, 1),
  maxStitch: spec('maxStitchLenMm', 'param.satinMaxStitch', 0, 8, 0.1, 1),
  spacing: spec('spacingMm', 'param.zigzagSpacing', 0.15, 1, 0.01, 2),
  foamSpacing: spec('spacingMm', 'param.zigzagSpacing', 0.1, 0.15, 0.05, 2),
} as const;

/** Below this width a satin column is hard to sew cleanly. */
export const NARROW_SATIN_MM = 1.5;

export const ITH_FIELDS = {
  stitchLength: spec('stitchLenMm', 'param.stitchLen', 1, 5, 0.1, 1),
  frontSeamOffset: spec('frontSeamOffsetMm', 'ith.frontSeamOffset', 0, 5, 0.1, 1),
  allowance: spec('allowanceMm', 'ith.allowance', 0, 100, 0.5, 1),
  openingPosition: spec('position', 'ith.opening.position', 0, 100, 1, 0),
  /** The upper bound is the ring's length less 0.1 mm. */
  openingLength: spec('lengthMm', 'ith.opening.length', 0.1, 100, 0.5, 1),
  /** The split line's place across the outline and its direction; core moves and turns the line. */
  envelopePosition: spec('position', 'ith.envelope.position', 0, 100, 1, 0),
  envelopeAngle: spec('angle', 'ith.envelope.angle', -180, 180, 1, 0),
  envelopeOverlap: spec('overlapMm', 'ith.envelope.overlap', 1, 100, 0.5, 1),
  envelopeHem: spec('hemMm', 'ith.envelope.hem', 1, 50, 0.5, 1),
} as const;
