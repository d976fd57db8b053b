// What the node selection offers besides the commands that are always
// there: a new start point for the object, and a gap in an appliqué's cover.
import type { AnchorRef } from '../../engine/operations/nodes';
import type { DesignObject } from '../../model/project';
import type { CoverGap } from './cover-gaps';

/**
 * Whether the object may start at the anchor. A redwork line may start at
 * any anchor but its current first; any other path at a closed subpath's
 * anchor other than its first, or at an open subpath's last anchor (which
 * turns the line round).
 */
export function offersStartAt(object: DesignObject, ref: AnchorRef): boolean {
  const sub = object.path.subpaths[ref.sub];
  if (!sub || ref.idx < 0 || ref.idx >= sub.anchors.length) return false;
  const redwork = object.params.mode === 'running' && object.params.route === 'redwork';
  if (redwork && (ref.sub !== 0 || ref.idx !== 0)) return true;
  return sub.closed ? ref.idx !== 0 : ref.idx === sub.anchors.length - 1;
}

/**
 * The cover gap the anchors mark on an unlocked appliqué: all on one closed
 * subpath, at least two and fewer than all of its anchors, and one run of
 * neighbours counted round the ring. The gap runs from the run's first
 * anchor to its last; null when the anchors mark none.
 */
export function coverGapAt(object: DesignObject, refs: readonly AnchorRef[]): CoverGap | null {
  if (object.params.mode !== 'applique' || object.locked || refs.length === 0) return null;
  const sub = refs[0]!.sub;
  const ring = object.path.subpaths[sub];
  if (!ring?.closed || refs.some((r) => r.sub !== sub)) return null;
  const n = ring.anchors.length;
  const idx = [...new Set(refs.map((r) => r.idx))].sort((a, b) => a - b);
  if (idx.length < 2 || idx.length >= n || idx.some((i) => i < 0 || i >= n)) return null;
  // Exactly one step round the ring skips anchors; the run starts after it.
  let breaks = 0;
  let first = 0;
  idx.forEach((i, k) => {
    const next = idx[(k + 1) % idx.length]!;
    if ((next - i + n) % n !== 1) {
      breaks += 1;
      first = (k + 1) % idx.length;
    }
  });
  if (breaks !== 1) return null;
  return { sub, from: idx[first]!, to: idx[(first + idx.length - 1) % idx.length]! };
}

export const sameGap = (a: CoverGap, b: CoverGap): boolean => a.sub === b.sub && a.from === b.from && a.to === b.to;
