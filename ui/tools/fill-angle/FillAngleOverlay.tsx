// The fill-angle line being drawn, and the tool's hints.
import { useStore } from 'zustand';
import type { ToolOverlayProps } from '../registry';
import { HintText } from '../overlay-parts';

export function FillAngleOverlay({ gesture, px }: ToolOverlayProps) {
  const line = useStore(gesture, (s) => s.polyline);
  return (
    <>
      {line && line.length === 2 && (
        <line
          className="ss-fill-angle-line"
          x1={line[0]!.x}
          y1={line[0]!.y}
          x2={line[1]!.x}
          y2={line[1]!.y}
          stroke="var(--accent)"
          strokeWidth={1.4 / px}
          strokeDasharray={`${5 / px} ${3 / px}`}
        />
      )}
      <HintText gesture={gesture} px={px} />
    </>
  );
}
