// Moving and turning a symmetry axis on the canvas. The drag works on the
// axis as it was pressed; every move gives the draft drawn in its place and
// only the release commits it.
import type { SymmetryAxis } from '../../engine/operations/files';
import type { Box, Point } from '../../model/path';
import type { Project } from '../../model/project';

export interface SnapTarget {
  readonly p: Point;
  readonly order: number;
}

/** The nearest target within the radius; ties go to the earlier target. */
export function nearestTarget(targets: readonly SnapTarget[], point: Point, radius: number): SnapTarget | null {
  if (!(radius > 0) || !Number.isFinite(radius)) return null;
  let best: SnapTarget | null = null;
  let bestDistance = Infinity;
  for (const target of targets) {
    const d = Math.hypot(target.p.x - point.x, target.p.y - point.y);
    if (d <= radius && (d < bestDistance || (d === bestDistance && target.order < best!.order))) {
      best = target;
      bestDistance = d;
    }
  }
  return best;
}

const centreOf = (b: Box): Point => ({ x: (b.minX + b.maxX) / 2, y: (b.minY + b.maxY) / 2 });

/**
 * Where an axis centre may snap to: the hoop's centre, corners and edge
 * midpoints, the middle of every visible object except the counterparts
 * drawn on this axis (they move with it), and the background image's centre.
 */
export function centreTargets(project: Project, boxes: ReadonlyMap<string, Box>, axisId: string): SnapTarget[] {
  const w = project.hoop.widthMm / 2;
  const h = project.hoop.heightMm / 2;
  const points: Point[] = [
    { x: 0, y: 0 },
    { x: -w, y: -h },
    { x: w, y: -h },
    { x: w, y: h },
    { x: -w, y: h },
    { x: 0, y: -h },
    { x: w, y: 0 },
    { x: 0, y: h },
    { x: -w, y: 0 },
  ];
  const links = (project.symmetryLinks ?? {}) as Readonly<Record<string, { axisId?: string }>>;
  for (const object of project.objects) {
    if (!object.visible) continue;
    const ref = object.symmetry;
    if (ref && ref.variant !== 0 && links[ref.linkId]?.axisId === axisId) continue;
    const box = boxes.get(object.id);
    if (box) points.push(centreOf(box));
  }
  const image = project.image;
  if (image?.visible) points.push({ x: image.xMm + image.widthMm / 2, y: image.yMm + image.heightMm / 2 });
  return points.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y)).map((p, order) => ({ p, order }));
}

export interface CentreMove {
  readonly center: Point;
  readonly snap: Point | null;
}

export function movedCentre(
  start: Point,
  pressed: Point,
  pointer: Point,
  snapping: { readonly targets: readonly SnapTarget[]; readonly radiusMm: number } | null,
): CentreMove {
  const center = { x: start.x + pointer.x - pressed.x, y: start.y + pointer.y - pressed.y };
  const hit = snapping ? nearestTarget(snapping.targets, center, snapping.radiusMm) : null;
  return hit ? { center: hit.p, snap: hit.p } : { center, snap: null };
}

export enum AngleStep {
  Free,
  /** Shift held: multiples of 22.5°. */
  Coarse,
}

/** The angle after the pointer turned about the centre from `pressed` to `pointer`, in [0, 360). */
export function turnedAngle(startDeg: number, center: Point, pressed: Point, pointer: Point, step: AngleStep): number {
  const a0 = Math.atan2(pressed.y - center.y, pressed.x - center.x);
  const a1 = Math.atan2(pointer.y - center.y, pointer.x - center.x);
  let angle = startDeg + ((a1 - a0) * 180) / Math.PI;
  if (step === AngleStep.Coarse) angle = Math.round(angle / 22.5) * 22.5;
  angle %= 360;
  if (angle < 0) angle += 360;
  // -0 and a value rounding up to 360 both read as 0.
  return angle === 0 || angle >= 360 ? 0 : angle;
}

/** The k-th mirror line runs through the centre at angleDeg + 180°·k/count. */
export function axisLines(axis: Pick<SymmetryAxis, 'center' | 'angleDeg' | 'count'>, radius: number): [Point, Point][] {
  const lines: [Point, Point][] = [];
  for (let k = 0; k < axis.count; k++) {
    const a = ((axis.angleDeg + (180 * k) / axis.count) * Math.PI) / 180;
    const dx = Math.cos(a) * radius;
    const dy = Math.sin(a) * radius;
    lines.push([
      { x: axis.center.x - dx, y: axis.center.y - dy },
      { x: axis.center.x + dx, y: axis.center.y + dy },
    ]);
  }
  return lines;
}

/** The angle handle: on the first line, a fixed screen distance from the centre. */
export function angleHandle(axis: Pick<SymmetryAxis, 'center' | 'angleDeg'>, distanceMm: number): Point {
  const a = (axis.angleDeg * Math.PI) / 180;
  return { x: axis.center.x + Math.cos(a) * distanceMm, y: axis.center.y + Math.sin(a) * distanceMm };
}
