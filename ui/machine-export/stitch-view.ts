// What the stitch-file view shows of a document and how presses on it
// choose blocks: the shown blocks as thread instances in sewing order, their
// bounds, which block lies under a point, and how clicks and swipes change
// the block selection. Plain view arithmetic over the block stitches; the
// stitches themselves come from core.
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { Viewport } from '../editor/view-store';
import type { Hoop } from '../model/project';
import { type InstanceBuffers, hexChannels } from '../preview/instance-buffers';
import { type Affine, type Bounds, type Point, applyAffine } from '../controls/transform-gesture';
import { type CanvasSize, hoopBox, regionFit, unionBox } from '../view/view-transform';

/** How far from a thread a press still hits its block, in screen pixels. */
export const HIT_TOLERANCE_PX = 6;

type Stitch = StitchBlock['stitches'][number];

const isStep = (s: readonly Stitch[], i: number) => i > 0 && s[i]!.cmd === 'stitch' && s[i - 1]!.cmd === 'stitch';

/** The blocks drawn: a hidden block stays in the document and its list but is left out of the picture. */
export const shownBlocks = (doc: StitchDoc): StitchBlock[] => doc.blocks.filter((b) => !b.hidden);

/**
 * The shown blocks as thread instances, one range per block in sewing
 * order, each in its thread colour. Only stitch-to-stitch steps draw: a jump
 * or trim between two parts of a block leaves no thread.
 */
export function blockInstances(blocks: readonly StitchBlock[]): InstanceBuffers {
  let count = 0;
  for (const block of blocks) for (let i = 1; i < block.stitches.length; i += 1) if (isStep(block.stitches, i)) count += 1;
  const segs = new Float32Array(count * 4);
  const cols = new Float32Array(count * 3);
  const depth = new Float32Array(count);
  const ranges = new Map<string, { start: number; count: number }>();
  let k = 0;
  for (const block of blocks) {
    const start = k;
    const [r, g, b] = hexChannels(block.color.hex);
    const s = block.stitches;
    for (let i = 1; i < s.length; i += 1) {
      if (!isStep(s, i)) continue;
      // Written element by element: a short array per step would cost more than the step itself.
      segs[k * 4] = s[i - 1]!.x;
      segs[k * 4 + 1] = s[i - 1]!.y;
      segs[k * 4 + 2] = s[i]!.x;
      segs[k * 4 + 3] = s[i]!.y;
      cols[k * 3] = r;
      cols[k * 3 + 1] = g;
      cols[k * 3 + 2] = b;
      depth[k] = count === 1 ? 0.5 : k / (count - 1);
      k += 1;
    }
    if (k > start) ranges.set(block.id, { start, count: k - start });
  }
  return { segs, cols, depth, count, ranges };
}

/**
 * The bounds of the blocks' stitches; null without any. Jumps and trims are
 * left out: a machine file's block often starts with the jump from where the
 * last one ended, which would stretch its box across the hoop.
 */
export function blocksBounds(blocks: readonly StitchBlock[]): Bounds | null {
  let box: Bounds | null = null;
  for (const block of blocks) {
    for (const p of block.stitches) {
      if (p.cmd !== 'stitch' || !Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
      if (!box) box = { minX: p.x, minY: p.y, maxX: p.x, maxY: p.y };
      else {
        box.minX = Math.min(box.minX, p.x);
        box.minY = Math.min(box.minY, p.y);
        box.maxX = Math.max(box.maxX, p.x);
        box.maxY = Math.max(box.maxY, p.y);
      }
    }
  }
  return box;
}

/** The view that shows the whole hoop and every shown stitch, also those outside the hoop. */
export function stitchViewFit(size: CanvasSize, hoop: Hoop, blocks: readonly StitchBlock[]): Viewport {
  return regionFit(size, unionBox(hoopBox(hoop), blocksBounds(blocks))!);
}

function distanceToSegment(p: Point, a: Stitch, b: Stitch): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  const t = length2 === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

function touches(block: StitchBlock, p: Point, toleranceMm: number): boolean {
  const s = block.stitches;
  for (let i = 0; i < s.length; i += 1) {
    if (s[i]!.cmd !== 'stitch') continue;
    // A lone needle position (a tack or a one-stitch block) counts as a dot.
    const from = isStep(s, i) ? s[i - 1]! : s[i]!;
    if (distanceToSegment(p, from, s[i]!) <= toleranceMm) return true;
  }
  return false;
}

/** The shown block whose thread lies under the point (millimetres); the one sewn last wins, as it lies on top. */
export function blockAt(blocks: readonly StitchBlock[], p: Point, toleranceMm: number): string | null {
  for (let i = blocks.length - 1; i >= 0; i -= 1) {
    const block = blocks[i]!;
    if (!block.hidden && touches(block, p, toleranceMm)) return block.id;
  }
  return null;
}

/** What a click does to the selection. */
export type ClickMode =
  /** A plain click: the block alone, or nothing on empty ground. */
  | 'replace'
  /** With Shift: the block joins the selection, or leaves it when it was in. */
  | 'add';

export function clickSelection(selected: readonly string[], hit: string | null, mode: ClickMode): readonly string[] {
  if (mode === 'replace') return hit === null ? [] : [hit];
  if (hit === null) return selected;
  return selected.includes(hit) ? selected.filter((id) => id !== hit) : [...selected, hit];
}

/**
 * The selection while a swipe passes over the list rows from `startId` to
 * `currentId`: the rows between, in list order, added to or removed from the
 * selection the swipe began with.
 */
export function swipeSelection(
  order: readonly string[],
  before: readonly string[],
  startId: string,
  currentId: string,
  mode: 'add' | 'remove',
): readonly string[] {
  const a = order.indexOf(startId);
  const b = order.indexOf(currentId);
  if (a < 0 || b < 0) return before;
  const passed = new Set(order.slice(Math.min(a, b), Math.max(a, b) + 1));
  if (mode === 'remove') return before.filter((id) => !passed.has(id));
  const kept = new Set(before);
  return [...before, ...order.filter((id) => passed.has(id) && !kept.has(id))];
}

/**
 * The blocks the transform overlay moves, turns and scales: selected, shown
 * plain blocks with stitches. A block that carries its design object is
 * stitched from that object, so moving its stitches alone would part them.
 */
export function transformableBlocks(blocks: readonly StitchBlock[], selected: readonly string[]): StitchBlock[] {
  const chosen = new Set(selected);
  return blocks.filter((b) => chosen.has(b.id) && !b.hidden && b.source === undefined && b.stitches.length > 0);
}

/** A block's outline for the overlay: the rectangle around its stitches. */
export function blockOutline(block: StitchBlock): Point[] {
  const box = blocksBounds([block]);
  if (!box) return [];
  return [
    { x: box.minX, y: box.minY },
    { x: box.maxX, y: box.minY },
    { x: box.maxX, y: box.maxY },
    { x: box.minX, y: box.maxY },
    { x: box.minX, y: box.minY },
  ];
}

/** The document with the listed blocks' needle positions carried by the transform; the same document when none moves. */
export function transformedDoc(doc: StitchDoc, ids: readonly string[], transform: Affine): StitchDoc {
  const identity = transform.every((v, i) => v === [1, 0, 0, 1, 0, 0][i]);
  const moving = new Set(ids);
  if (identity || moving.size === 0) return doc;
  let changed = false;
  const blocks = doc.blocks.map((block) => {
    if (!moving.has(block.id)) return block;
    changed = true;
    return { ...block, stitches: block.stitches.map((s) => ({ ...applyAffine(transform, s), cmd: s.cmd })) };
  });
  return changed ? { ...doc, blocks } : doc;
}
