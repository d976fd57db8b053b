// The selection's bounds with its eight handles; pressing a handle starts a
// scale gesture, which the canvas runs.
import type { PointerEvent as ReactPointerEvent } from 'react';
import type { Box } from '../model/path';
import { FRAME_HANDLES, type FrameHandle, handleCursor, handlePoint } from './selection-frame';

export function SelectionFrame({
  box,
  px,
  onHandle,
}: {
  box: Box;
  px: number;
  onHandle: (handle: FrameHandle, event: ReactPointerEvent<SVGRectElement>) => void;
}) {
  const size = 8 / px;
  return (
    <g className="ss-selection-frame">
      <rect
        x={box.minX}
        y={box.minY}
        width={box.maxX - box.minX}
        height={box.maxY - box.minY}
        fill="none"
        stroke="var(--accent)"
        strokeWidth={1 / px}
        strokeDasharray={`${4 / px} ${3 / px}`}
        pointerEvents="none"
      />
      {FRAME_HANDLES.map((handle) => {
        const p = handlePoint(box, handle);
        return (
          <rect
            key={handle}
            className="ss-frame-handle"
            data-handle={handle}
            x={p.x - size / 2}
            y={p.y - size / 2}
            width={size}
            height={size}
            fill="var(--bg-panel)"
            stroke="var(--accent)"
            strokeWidth={1.2 / px}
            style={{ cursor: handleCursor(handle) }}
            onPointerDown={(event) => onHandle(handle, event)}
          />
        );
      })}
    </g>
  );
}
