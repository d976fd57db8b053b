/**
 * The picture of the whole compensated plan, drawn in place of the
 * per-object picture while position compensation is on: the stitches land
 * where the compensation moved them, so they come from one plan rather
 * than from each object's own runs. Also what the comparison overlay shows:
 * how far, and which way, each object was moved.
 *
 *   const instances = positionInstances(plan, ownerRanges(plan), hiddenIds);
 *   const arrows = shiftArrows(plan, selection, (p) => toScreen(p));
 */
import type { Point } from '../model/path';
import type { OwnerRange, StitchPlan } from '../model/plan';
import { type InstanceBuffers, planInstanceBuffers } from '../preview/instance-buffers';

function ownerOfCommand(count: number, owners: readonly OwnerRange[]): (string | undefined)[] {
  const byCommand = new Array<string | undefined>(count);
  for (const range of owners) {
    for (let i = Math.max(0, range.start); i < Math.min(count, range.end); i += 1) byCommand[i] = range.objectId;
  }
  return byCommand;
}

/** One segment per stitch-to-stitch step of the plan, those of hidden objects left out. */
export function positionInstances(plan: StitchPlan, owners: readonly OwnerRange[], hidden: ReadonlySet<string>): InstanceBuffers {
  if (hidden.size === 0) return planInstanceBuffers(plan);
  const byCommand = ownerOfCommand(plan.stitches.length, owners);
  const shown = (i: number) => !hidden.has(byCommand[i] ?? '');
  return planInstanceBuffers(plan, (i) => shown(i) && shown(i - 1));
}

export interface ThreadRun {
  readonly hex: string;
  readonly points: Point[];
}

/**
 * The 2D painter's runs: consecutive stitch steps in one thread colour,
 * broken where the owner changes and at every command that is not a stitch.
 */
export function positionRuns(plan: StitchPlan, owners: readonly OwnerRange[], hidden: ReadonlySet<string>): ThreadRun[] {
  const s = plan.stitches;
  const byCommand = ownerOfCommand(s.length, owners);
  const threads = plan.threadOrder;
  const runs: ThreadRun[] = [];
  let colour = 0;
  let run: ThreadRun | null = null;
  for (let i = 0; i < s.length; i += 1) {
    const c = s[i]!;
    if (c.cmd === 'colorChange') colour += 1;
    const owner = byCommand[i];
    const continues = i > 0 && c.cmd === 'stitch' && s[i - 1]!.cmd === 'stitch' && byCommand[i - 1] === owner && !hidden.has(owner ?? '');
    if (!continues) {
      run = null;
      continue;
    }
    if (!run) {
      const hex = threads[Math.min(colour, threads.length - 1)]?.hex ?? '#444444';
      run = { hex, points: [{ x: s[i - 1]!.x, y: s[i - 1]!.y }] };
      runs.push(run);
    }
    run.points.push({ x: c.x, y: c.y });
  }
  return runs;
}

interface ShiftRecord {
  readonly objectId: string;
  readonly from: Point;
  readonly to: Point;
}

function shiftRecords(plan: StitchPlan): ShiftRecord[] {
  const objects = (plan.positionCompensation as { objects?: unknown } | undefined)?.objects;
  if (!Array.isArray(objects)) return [];
  const point = (p: unknown): p is Point => typeof (p as Point)?.x === 'number' && typeof (p as Point)?.y === 'number';
  return objects.filter((o): o is ShiftRecord => typeof o?.objectId === 'string' && point(o.from) && point(o.to));
}

export interface ShiftArrow {
  readonly objectId: string;
  /** Screen pixels: the tail, the tip and the two ends of the head. */
  readonly tail: Point;
  readonly tip: Point;
  readonly head: readonly [Point, Point];
}

const ARROW_PX = 20;
const HEAD_PX = 5;
const HEAD_ANGLE = 0.5;
const LEAST_SHIFT_MM = 0.0001;

/**
 * One arrow per moved object (only the selected ones while something is
 * selected): from where its largest shift started, a fixed length on screen
 * in the direction of that shift, since the shifts themselves are far too
 * small to see.
 */
export function shiftArrows(plan: StitchPlan, selection: readonly string[], toScreen: (p: Point) => Point): ShiftArrow[] {
  const selected = new Set(selection);
  const arrows: ShiftArrow[] = [];
  for (const record of shiftRecords(plan)) {
    if (selected.size > 0 && !selected.has(record.objectId)) continue;
    if (Math.hypot(record.to.x - record.from.x, record.to.y - record.from.y) < LEAST_SHIFT_MM) continue;
    const tail = toScreen(record.from);
    const towards = toScreen(record.to);
    const angle = Math.atan2(towards.y - tail.y, towards.x - tail.x);
    const tip = { x: tail.x + ARROW_PX * Math.cos(angle), y: tail.y + ARROW_PX * Math.sin(angle) };
    const back = (turn: number) => ({ x: tip.x - HEAD_PX * Math.cos(angle + turn), y: tip.y - HEAD_PX * Math.sin(angle + turn) });
    arrows.push({ objectId: record.objectId, tail, tip, head: [back(HEAD_ANGLE), back(-HEAD_ANGLE)] });
  }
  return arrows;
}
