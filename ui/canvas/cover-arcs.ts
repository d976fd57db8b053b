// The stretches of an appliqué's outline its cover stitches: a cover gap
// {sub, from, to} leaves out the segments from anchor `from` round to `to`,
// counted on past the last anchor of the closed subpath.
import type { Path, Subpath } from '../model/path';

interface Gap {
  readonly sub: number;
  readonly from: number;
  readonly to: number;
}

function inGap(segment: number, gap: Gap, count: number): boolean {
  const span = (((gap.to - gap.from) % count) + count) % count;
  const offset = (((segment - gap.from) % count) + count) % count;
  return offset < span;
}

/** Open subpaths along the covered segments only; a subpath without gaps stays as it is. */
export function coveredOutline(path: Path, gaps: readonly Gap[]): Path {
  const subpaths: Subpath[] = [];
  path.subpaths.forEach((sub, s) => {
    const mine = gaps.filter((g) => g.sub === s);
    const n = sub.anchors.length;
    if (mine.length === 0 || !sub.closed || n < 2) return subpaths.push(sub);
    const kept = Array.from({ length: n }, (_, i) => !mine.some((g) => inGap(i, g, n)));
    if (kept.every(Boolean)) return subpaths.push(sub);
    // Start right after a gap, so no run is split across the subpath's seam.
    const start = kept.findIndex((k, i) => k && !kept[(i - 1 + n) % n]);
    if (start < 0) return;
    let run: number[] = [];
    const flush = () => {
      if (run.length > 1) {
        const anchors = run.map((i, j) => {
          const a = sub.anchors[i % n]!;
          return { ...a, hIn: j === 0 ? null : a.hIn, hOut: j === run.length - 1 ? null : a.hOut };
        });
        subpaths.push({ closed: false, anchors });
      }
      run = [];
    };
    for (let k = 0; k < n; k++) {
      const i = (start + k) % n;
      if (kept[i]) {
        if (run.length === 0) run.push(i);
        run.push(i + 1);
      } else flush();
    }
    flush();
  });
  return { subpaths };
}
