// The select tool's picture while a gesture runs: the band and the hint
// beside the pointer (size while scaling, angle while turning).
import { useStore } from 'zustand';
import type { ToolOverlayProps } from '../registry';

export function SelectOverlay({ gesture, px }: ToolOverlayProps) {
  const band = useStore(gesture, (s) => s.band);
  const hint = useStore(gesture, (s) => s.sizeHint);
  return (
    <>
      {band && (
        <rect
          className="ss-band"
          x={Math.min(band.x0, band.x1)}
          y={Math.min(band.y0, band.y1)}
          width={Math.abs(band.x1 - band.x0)}
          height={Math.abs(band.y1 - band.y0)}
          fill="var(--accent)"
          fillOpacity={0.08}
          stroke="var(--accent)"
          strokeWidth={1 / px}
          strokeDasharray={`${4 / px} ${3 / px}`}
        />
      )}
      {hint && (
        <g transform={`translate(${hint.x + 14 / px} ${hint.y - 26 / px})`}>
          <rect width={(hint.text.length * 7 + 12) / px} height={18 / px} rx={4 / px} fill="var(--bg-panel)" stroke="var(--border)" strokeWidth={1 / px} />
          <text className="ss-size-hint" x={6 / px} y={13 / px} fontSize={12 / px} fill="var(--text)">
            {hint.text}
          </text>
        </g>
      )}
    </>
  );
}
