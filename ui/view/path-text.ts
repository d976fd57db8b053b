// SVG path data of a design path, kept per path record: records never
// change, so a redraw of an unchanged object costs a lookup.
import type { Anchor, Path } from '../model/path';

const texts = new WeakMap<Path, string>();

const n = (v: number) => +v.toFixed(4);

function segment(a: Anchor, b: Anchor): string {
  if (!a.hOut && !b.hIn) return `L${n(b.p.x)} ${n(b.p.y)}`;
  const c1 = a.hOut ?? a.p;
  const c2 = b.hIn ?? b.p;
  return `C${n(c1.x)} ${n(c1.y)} ${n(c2.x)} ${n(c2.y)} ${n(b.p.x)} ${n(b.p.y)}`;
}

export function pathText(path: Path): string {
  const known = texts.get(path);
  if (known !== undefined) return known;
  const parts: string[] = [];
  for (const sub of path.subpaths) {
    const anchors = sub.anchors;
    if (anchors.length === 0) continue;
    parts.push(`M${n(anchors[0]!.p.x)} ${n(anchors[0]!.p.y)}`);
    for (let i = 1; i < anchors.length; i++) parts.push(segment(anchors[i - 1]!, anchors[i]!));
    if (sub.closed && anchors.length > 1) {
      parts.push(segment(anchors[anchors.length - 1]!, anchors[0]!));
      parts.push('Z');
    }
  }
  const text = parts.join('');
  texts.set(path, text);
  return text;
}
