/**
 * The stitch picture of a design, object by object: the shown plan's
 * stitch-to-stitch steps as thread instances, each object's steps one range
 * in sewing order, in the thread colour the plan gives them (so an object
 * converted from a stitch file keeps its colour parts). The canvas draws it
 * under the object layer while the stitch view is on.
 *
 *   const picture = stitchPicture(plan, ownerRanges(plan), project.objects);
 *   renderer.upload(picture.buffers, tabId);
 */
import type { OwnerRange, StitchPlan } from '../model/plan';
import type { DesignObject, Project } from '../model/project';
import { type InstanceBuffers, hexChannels } from '../preview/instance-buffers';

export interface StitchPicture {
  readonly buffers: InstanceBuffers;
  /** The drawn objects in sewing order. */
  readonly order: readonly string[];
}

/** Which object sews each command: owner ranges are [start, end) into the stitches. */
function ownersByCommand(count: number, owners: readonly OwnerRange[]): (string | undefined)[] {
  const byCommand = new Array<string | undefined>(count);
  for (const range of owners) {
    if (!range.objectId) continue;
    for (let i = Math.max(0, range.start); i < Math.min(count, range.end); i += 1) byCommand[i] = range.objectId;
  }
  return byCommand;
}

/**
 * Builds the picture of the objects drawn: visible ones not in `hidden`.
 * A step counts when both its ends are stitches of the same object, so a
 * jump or a colour change between objects never draws a thread.
 */
export function stitchPicture(
  plan: StitchPlan,
  owners: readonly OwnerRange[],
  objects: readonly DesignObject[],
  hidden: ReadonlySet<string> = new Set(),
): StitchPicture {
  const drawn = new Set(objects.filter((o) => o.visible && !hidden.has(o.id)).map((o) => o.id));
  const s = plan.stitches;
  const byCommand = ownersByCommand(s.length, owners);
  // Plain arrays and typed arrays, no object per step: a large fill has a hundred thousand of them.
  const stepOwner: string[] = [];
  const stepFrom: number[] = [];
  const colourAt: number[] = [];
  let colour = 0;
  for (let i = 0; i < s.length; i += 1) {
    if (s[i]!.cmd === 'colorChange') colour += 1;
    const owner = byCommand[i];
    if (i === 0 || !owner || !drawn.has(owner) || byCommand[i - 1] !== owner) continue;
    if (s[i]!.cmd !== 'stitch' || s[i - 1]!.cmd !== 'stitch') continue;
    stepOwner.push(owner);
    stepFrom.push(i - 1);
    colourAt.push(colour);
  }
  const threads = plan.threadOrder.map((t) => hexChannels(t.hex));
  const count = stepOwner.length;
  const segs = new Float32Array(count * 4);
  const cols = new Float32Array(count * 3);
  const depth = new Float32Array(count);
  const ranges = new Map<string, { start: number; count: number }>();
  const order: string[] = [];
  const grey = [0.5, 0.5, 0.5] as const;
  let range: { start: number; count: number } | undefined;
  for (let k = 0; k < count; k += 1) {
    const owner = stepOwner[k]!;
    const a = s[stepFrom[k]!]!;
    const b = s[stepFrom[k]! + 1]!;
    segs[k * 4] = a.x;
    segs[k * 4 + 1] = a.y;
    segs[k * 4 + 2] = b.x;
    segs[k * 4 + 3] = b.y;
    const c = threads.length === 0 ? grey : threads[Math.min(colourAt[k]!, threads.length - 1)]!;
    cols[k * 3] = c[0]!;
    cols[k * 3 + 1] = c[1]!;
    cols[k * 3 + 2] = c[2]!;
    depth[k] = count === 1 ? 0.5 : k / (count - 1);
    if (k === 0 || stepOwner[k - 1] !== owner) range = ranges.get(owner);
    // An object sewn in several passes spans from its first step to its last.
    if (range) range.count = k - range.start + 1;
    else {
      range = { start: k, count: 1 };
      ranges.set(owner, range);
      order.push(owner);
    }
  }
  return { buffers: { segs, cols, depth, count, ranges }, order };
}

/**
 * The instance slices the picture is drawn in: up to each textured fabric's
 * first stitch, then the fabric is laid and the rest drawn over it, so a
 * fabric covers what was sewn before it and lies under what comes after.
 */
export function fabricSlices(
  picture: StitchPicture,
  fabricIds: readonly string[],
): { readonly start: number; readonly count: number; readonly fabricAfter: string | null }[] {
  const starts = fabricIds
    .map((id) => ({ id, start: picture.buffers.ranges.get(id)?.start ?? -1 }))
    .filter((f) => f.start >= 0)
    .sort((a, b) => a.start - b.start);
  const slices: { start: number; count: number; fabricAfter: string | null }[] = [];
  let at = 0;
  for (const fabric of starts) {
    slices.push({ start: at, count: fabric.start - at, fabricAfter: fabric.id });
    at = fabric.start;
  }
  slices.push({ start: at, count: picture.buffers.count - at, fabricAfter: null });
  return slices;
}

/** Where a tab's thread instances are kept between showings. */
export interface InstanceSlots {
  readSlot(slot: 'gl-inst', tab: string, a: unknown, b: unknown, key: string): unknown;
  writeSlot<T>(slot: 'gl-inst', tab: string, a: unknown, b: unknown, key: string, value: T): T;
}

// The plan each kept set of thread instances was made from.
const instancesPlan = new WeakMap<StitchPicture, StitchPlan>();

/**
 * The tab's thread instances from its "gl-inst" slot when they were made
 * from this plan for the same objects, palette and stitch settings (`key`),
 * else made and kept there: a tab shown again finds them ready, and the tab
 * bar switches to it without waiting.
 */
export function keptInstances(
  slots: InstanceSlots,
  tab: string,
  plan: StitchPlan,
  project: Pick<Project, 'objects' | 'palette'>,
  key: string,
  make: () => StitchPicture,
): StitchPicture {
  const kept = slots.readSlot('gl-inst', tab, project.objects, project.palette, key) as StitchPicture | undefined;
  if (kept && instancesPlan.get(kept) === plan) return kept;
  const made = make();
  instancesPlan.set(made, plan);
  return slots.writeSlot('gl-inst', tab, project.objects, project.palette, key, made);
}
