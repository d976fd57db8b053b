// The select tool's picture while a gesture runs: the band and the hint
// beside the pointer (size while scaling, angle while turning).
import { useStore } from 'zustand';
import type { ToolOverlayProps } from '../registry';
import { BandRect } from '../overlay-parts';

export function SelectOverlay({ gesture, px }: ToolOverlayProps) {
  const hint = useStore(gesture, (s) => s.sizeHint);
  return (
    <>
      <BandRect gesture={gesture} px={px} />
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
