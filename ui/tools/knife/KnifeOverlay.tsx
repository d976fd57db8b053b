// The cut line in the danger colour, and the knife's hints.
import { useStore } from 'zustand';
import type { ToolOverlayProps } from '../registry';
import { HintText } from '../overlay-parts';

export function KnifeOverlay({ gesture, px }: ToolOverlayProps) {
  const line = useStore(gesture, (s) => s.polyline);
  return (
    <>
      {line && line.length > 1 && (
        <polyline
          className="ss-knife-line"
          points={line.map((p) => `${p.x},${p.y}`).join(' ')}
          fill="none"
          stroke="var(--danger)"
          strokeWidth={1.4 / px}
          strokeDasharray={`${5 / px} ${3 / px}`}
        />
      )}
      <HintText gesture={gesture} px={px} />
    </>
  );
}
