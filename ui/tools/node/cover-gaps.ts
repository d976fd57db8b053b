// An appliqué's cover gaps name anchors by index, so they follow the anchors
// when the node tool inserts or removes some.
import type { AnchorRef } from '../../engine/operations/nodes';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';

export interface CoverGap {
  readonly sub: number;
  readonly from: number;
  readonly to: number;
}

export function coverGapsOf(object: DesignObject): readonly CoverGap[] | null {
  return object.params.mode === 'applique' && object.params.coverGaps?.length ? object.params.coverGaps : null;
}

/** After an anchor was inserted at `idx` of subpath `sub`: indices at or after it go up by one. */
export function gapsAfterInsert(gaps: readonly CoverGap[], sub: number, idx: number): CoverGap[] {
  const up = (i: number) => (i >= idx ? i + 1 : i);
  return gaps.map((g) => (g.sub === sub ? { sub, from: up(g.from), to: up(g.to) } : g));
}

/**
 * After anchors were removed from `before`: a gap whose end went is dropped,
 * the others count down past the removed anchors; a subpath dropped whole
 * takes its gaps along and the later subpaths move up.
 */
export function gapsAfterDelete(gaps: readonly CoverGap[], before: Path, refs: readonly AnchorRef[]): CoverGap[] {
  const removed = new Map<number, Set<number>>();
  for (const r of refs) removed.set(r.sub, (removed.get(r.sub) ?? new Set()).add(r.idx));
  const droppedSubs = new Set(
    [...removed].filter(([sub, set]) => {
      const s = before.subpaths[sub];
      return !!s && s.anchors.length - set.size < (s.closed ? 3 : 2);
    }).map(([sub]) => sub),
  );
  const out: CoverGap[] = [];
  for (const g of gaps) {
    if (droppedSubs.has(g.sub)) continue;
    const sub = g.sub - [...droppedSubs].filter((d) => d < g.sub).length;
    const gone = removed.get(g.sub);
    if (!gone) {
      out.push({ ...g, sub });
      continue;
    }
    if (gone.has(g.from) || gone.has(g.to)) continue;
    const down = (i: number) => i - [...gone].filter((r) => r < i).length;
    out.push({ sub, from: down(g.from), to: down(g.to) });
  }
  return out;
}

/**
 * The stretches of outline a gap leaves without cover, from its `from`
 * anchor round to its `to` anchor, as open paths to draw. Gaps that name no
 * valid stretch are ignored, as the stitches ignore them.
 */
export function coverGapMarks(path: Path, gaps: readonly CoverGap[]): Path[] {
  const marks: Path[] = [];
  for (const { sub, from, to } of gaps) {
    const anchors = path.subpaths[sub]?.anchors ?? [];
    const n = anchors.length;
    const valid = n >= 3 && from !== to && [from, to].every((i) => Number.isInteger(i) && i >= 0 && i < n);
    if (!valid) continue;
    const stretch = [];
    for (let i = from; ; i = (i + 1) % n) {
      stretch.push(anchors[i]!);
      if (i === to) break;
    }
    marks.push({ subpaths: [{ closed: false, anchors: stretch }] });
  }
  return marks;
}
