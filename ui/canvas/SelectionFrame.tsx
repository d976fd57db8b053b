// The selection's dashed frame with its handles: eight square scale handles
// and a round turn handle above the top edge; and the transparent move area
// inside the frame, which lies under the objects so that they stay pickable.
// Pressing any of them hands the press to the active tool.
import type { PointerEvent as ReactPointerEvent } from 'react';
import { translate } from '../messages/i18n';
import type { Box } from '../model/path';
import { FRAME_HANDLES, type FrameHandles, handleCursor, handlePoint } from './selection-frame';

const ROTATE_OFFSET_PX = 22;

export function SelectionFrame({
  box,
  px,
  touch,
  handles,
  onHandle,
}: {
  box: Box;
  px: number;
  touch: boolean;
  handles: FrameHandles;
  onHandle: (handle: string, event: ReactPointerEvent<SVGElement>) => void;
}) {
  const half = (touch ? 7 : 4) / px;
  const topMiddle = handlePoint(box, 'n');
  const knobY = topMiddle.y - ROTATE_OFFSET_PX / px;
  const width = box.maxX - box.minX;
  const height = box.maxY - box.minY;
  return (
    <g className="ss-selection-frame">
      <rect
        x={box.minX}
        y={box.minY}
        width={width}
        height={height}
        fill="none"
        stroke="var(--accent)"
        strokeWidth={1.2 / px}
        strokeDasharray={`${4 / px} ${3 / px}`}
        pointerEvents="none"
      />
      {handles.rotate && (
        <g className="ss-frame-rotate">
          <line x1={topMiddle.x} y1={topMiddle.y} x2={topMiddle.x} y2={knobY} stroke="var(--accent)" strokeWidth={1 / px} pointerEvents="none" />
          <circle
            data-handle="rotate"
            cx={topMiddle.x}
            cy={knobY}
            r={1.15 * half}
            fill="#ffffff"
            stroke="var(--accent)"
            strokeWidth={1.2 / px}
            style={{ cursor: 'grab' }}
            onPointerDown={(event) => onHandle('rotate', event)}
          >
            <title>{translate('editor.rotateHandle')}</title>
          </circle>
        </g>
      )}
      {handles.scale &&
        FRAME_HANDLES.map((handle) => {
          const p = handlePoint(box, handle);
          return (
            <rect
              key={handle}
              className="ss-frame-handle"
              data-handle={handle}
              x={p.x - half}
              y={p.y - half}
              width={2 * half}
              height={2 * half}
              fill="#ffffff"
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

export function SelectionMoveArea({ box, onHandle }: { box: Box; onHandle: (handle: string, event: ReactPointerEvent<SVGElement>) => void }) {
  return (
    <rect
      className="ss-frame-move"
      data-handle="move"
      x={box.minX}
      y={box.minY}
      width={box.maxX - box.minX}
      height={box.maxY - box.minY}
      fill="transparent"
      style={{ cursor: 'move' }}
      onPointerDown={(event) => onHandle('move', event)}
    />
  );
}
