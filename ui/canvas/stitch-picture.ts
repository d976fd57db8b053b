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

/**
 * Which object sews each command, as an index into `ids` (-1 for none):
 * owner ranges are [start, end) into the stitches. Numbers rather than the
 * ids themselves, so the loop over a hundred thousand stitches compares
 * small integers.
 */
function ownersByCommand(count: number, owners: readonly OwnerRange[], ids: string[]): Int32Array {
  const byCommand = new Int32Array(count).fill(-1);
  const index = new Map<string, number>();
  for (const range of owners) {
    if (!range.objectId) continue;
    let at = index.get(range.objectId);
    if (at === undefined) {
      at = ids.length;
      index.set(range.objectId, at);
      ids.push(range.objectId);
    }
    byCommand.fill(at, Math.max(0, Math.min(count, range.start)), Math.max(0, Math.min(count, range.end)));
  }
  return byCommand;
}

/** The stitches' commands as codes: 1 a stitch, 2 a colour change, 0 anything else. */
function commandCodes(stitches: StitchPlan['stitches']): Uint8Array {
  const codes = new Uint8Array(stitches.length);
  for (let i = 0; i < stitches.length; i += 1) {
    const cmd = stitches[i]!.cmd;
    codes[i] = cmd === 'stitch' ? 1 : cmd === 'colorChange' ? 2 : 0;
  }
  return codes;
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
  const drawnIds = new Set(objects.filter((o) => o.visible && !hidden.has(o.id)).map((o) => o.id));
  // A commit shows the last plan again until its own plan comes: when the
  // same objects are drawn, the picture is the one already made. It is
  // handed out as a new record all the same, so that it is drawn again
  // with the objects' looks as they now are.
  const drawnKey = [...drawnIds].sort().join('\n');
  const kept = lastPictures.get(plan);
  if (kept && kept.owners === owners && kept.drawnKey === drawnKey) return { ...kept.picture };
  const picture = pictureOf(plan, owners, drawnIds);
  lastPictures.set(plan, { owners, drawnKey, picture });
  return picture;
}

// The picture last made from each plan, and for which owner ranges and drawn objects.
const lastPictures = new WeakMap<StitchPlan, { owners: readonly OwnerRange[]; drawnKey: string; picture: StitchPicture }>();

function pictureOf(plan: StitchPlan, owners: readonly OwnerRange[], drawnIds: ReadonlySet<string>): StitchPicture {
  const s = plan.stitches;
  const ids: string[] = [];
  const byCommand = ownersByCommand(s.length, owners, ids);
  const drawn = Uint8Array.from(ids, (id) => (drawnIds.has(id) ? 1 : 0));
  const codes = commandCodes(s);
  // Typed arrays, no object per step: a large fill has a hundred thousand of them.
  const stepFrom = new Int32Array(s.length);
  const colourAt = new Int32Array(s.length);
  let count = 0;
  let colour = 0;
  for (let i = 0; i < s.length; i += 1) {
    if (codes[i] === 2) colour += 1;
    const owner = byCommand[i]!;
    if (i === 0 || owner < 0 || drawn[owner] === 0 || byCommand[i - 1] !== owner) continue;
    if (codes[i] !== 1 || codes[i - 1] !== 1) continue;
    stepFrom[count] = i - 1;
    colourAt[count] = colour;
    count += 1;
  }
  const threads = plan.threadOrder.map((t) => hexChannels(t.hex));
  const segs = new Float32Array(count * 4);
  const cols = new Float32Array(count * 3);
  const depth = new Float32Array(count);
  const ranges = new Map<string, { start: number; count: number }>();
  const order: string[] = [];
  const grey = [0.5, 0.5, 0.5] as const;
  let range: { start: number; count: number } | undefined;
  let previousOwner = -1;
  for (let k = 0; k < count; k += 1) {
    const from = stepFrom[k]!;
    const owner = byCommand[from + 1]!;
    const a = s[from]!;
    const b = s[from + 1]!;
    segs[k * 4] = a.x;
    segs[k * 4 + 1] = a.y;
    segs[k * 4 + 2] = b.x;
    segs[k * 4 + 3] = b.y;
    const c = threads.length === 0 ? grey : threads[Math.min(colourAt[k]!, threads.length - 1)]!;
    cols[k * 3] = c[0]!;
    cols[k * 3 + 1] = c[1]!;
    cols[k * 3 + 2] = c[2]!;
    depth[k] = count === 1 ? 0.5 : k / (count - 1);
    if (k === 0 || previousOwner !== owner) range = ranges.get(ids[owner]!);
    previousOwner = owner;
    // An object sewn in several passes spans from its first step to its last.
    if (range) range.count = k - range.start + 1;
    else {
      range = { start: k, count: 1 };
      ranges.set(ids[owner]!, range);
      order.push(ids[owner]!);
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
