// Where each subpath of a selected line, satin or appliqué starts (ok
// colour) and, when open, ends (danger colour): the needle follows them.
import { memo } from 'react';
import type { DesignObject } from '../model/project';

const MODES = new Set(['running', 'satin', 'applique']);

export function directionMarkObjects(objects: readonly DesignObject[], selected: ReadonlySet<string>): DesignObject[] {
  return objects.filter((o) => selected.has(o.id) && o.visible && !o.locked && !o.registration && MODES.has(o.params.mode));
}

export const DirectionMarks = memo(function DirectionMarks({ objects, px, touch }: { objects: readonly DesignObject[]; px: number; touch: boolean }) {
  const r = (touch ? 3.2 : 2.6) / px;
  const marks = objects.flatMap((o) =>
    o.path.subpaths.flatMap((sub, i) => {
      const first = sub.anchors[0];
      const last = sub.anchors[sub.anchors.length - 1];
      if (!first || !last) return [];
      const dots = [<circle key={`${o.id}:${i}:s`} className="ss-dir-start" cx={first.p.x} cy={first.p.y} r={r} />];
      if (!sub.closed && sub.anchors.length >= 2) {
        dots.push(<circle key={`${o.id}:${i}:e`} className="ss-dir-end" cx={last.p.x} cy={last.p.y} r={r} />);
      }
      return dots;
    }),
  );
  return (
    <g className="ss-dir-marks" strokeWidth={0.9 / px} stroke="#fff" pointerEvents="none">
      {marks}
    </g>
  );
});
