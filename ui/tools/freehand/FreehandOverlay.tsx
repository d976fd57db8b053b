// The freehand stroke while it is drawn, in the draw colour. With the
// stitch picture on, the thread canvas shows the stitches and only a closed
// running stroke keeps a faint area here; otherwise a closed stroke shows as
// its area, a profiled satin stroke as its outline, a satin stroke at its
// width with round caps on its capped ends, a running stroke as a thin line.
import { useStore } from 'zustand';
import type { ToolOverlayProps } from '../registry';
import { WithCopies } from '../overlay-parts';
import type { LiveStroke } from '../../view/gesture-store';

/** How strongly a closed running stroke's area shows under its live stitches. */
const UNDER_STITCHES_OPACITY = 0.22;

export function FreehandOverlay({ gesture, px }: ToolOverlayProps) {
  const live = useStore(gesture, (s) => s.freehand);
  if (!live) return null;
  const shape = live.runs ? underStitches(live) : plainStroke(live, px);
  return shape ? <WithCopies gesture={gesture}>{shape}</WithCopies> : null;
}

const pointsText = (live: LiveStroke) => [...live.points, ...live.tail].map((p) => `${p.x},${p.y}`).join(' ');

function underStitches(live: LiveStroke) {
  if (!live.closed || live.stitch !== 'running') return null;
  return <polygon className="ss-freehand-live" points={pointsText(live)} fill={live.colour} opacity={UNDER_STITCHES_OPACITY} />;
}

function plainStroke(live: LiveStroke, px: number) {
  const points = pointsText(live);
  if (live.closed) return <polygon className="ss-freehand-live" points={points} fill={live.colour} />;
  if (live.stitch === 'running') {
    return <polyline className="ss-freehand-live" points={points} fill="none" stroke={live.colour} strokeWidth={1.5 / px} strokeLinejoin="round" strokeLinecap="round" />;
  }
  if (live.outline) return <path className="ss-freehand-live" d={live.outline} fill={live.colour} fillRule="nonzero" />;
  const all = [...live.points, ...live.tail];
  const r = live.widthMm / 2;
  return (
    <g className="ss-freehand-live">
      <polyline points={points} fill="none" stroke={live.colour} strokeWidth={live.widthMm} strokeLinecap="butt" strokeLinejoin="round" />
      {live.caps.start && <circle cx={all[0]!.x} cy={all[0]!.y} r={r} fill={live.colour} />}
      {live.caps.end && <circle cx={all.at(-1)!.x} cy={all.at(-1)!.y} r={r} fill={live.colour} />}
    </g>
  );
}
