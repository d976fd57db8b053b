// The freehand stroke while it is drawn, in the draw colour: a closed
// stroke as its area, an open satin stroke at its width with round ends,
// an open running stroke as a thin line.
import { useStore } from 'zustand';
import type { ToolOverlayProps } from '../registry';
import { WithCopies } from '../overlay-parts';

export function FreehandOverlay({ gesture, px }: ToolOverlayProps) {
  const live = useStore(gesture, (s) => s.freehand);
  if (!live) return null;
  const all = [...live.points, ...live.tail];
  const points = all.map((p) => `${p.x},${p.y}`).join(' ');
  const first = all[0]!;
  const last = all.at(-1)!;
  let shape;
  if (live.closed) {
    shape = <polygon className="ss-freehand-live" points={points} fill={live.colour} />;
  } else if (live.stitch === 'satin') {
    const r = live.widthMm / 2;
    shape = (
      <g className="ss-freehand-live">
        <polyline points={points} fill="none" stroke={live.colour} strokeWidth={live.widthMm} strokeLinecap="butt" strokeLinejoin="round" />
        <circle cx={first.x} cy={first.y} r={r} fill={live.colour} />
        <circle cx={last.x} cy={last.y} r={r} fill={live.colour} />
      </g>
    );
  } else {
    shape = <polyline className="ss-freehand-live" points={points} fill="none" stroke={live.colour} strokeWidth={1.5 / px} strokeLinejoin="round" strokeLinecap="round" />;
  }
  return <WithCopies gesture={gesture}>{shape}</WithCopies>;
}
