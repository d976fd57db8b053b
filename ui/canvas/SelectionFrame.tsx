// The selection's dashed frame with its handles: eight square scale handles
// and a round turn handle above the top edge; and the transparent move area
// inside the frame, which lies under the objects so that they stay pickable.
// Pressing any of them hands the press to the active tool.
import type { PointerEvent as ReactPointerEvent, ReactNode } from 'react';
import { translate } from '../messages/i18n';
import type { Box } from '../model/path';
import { FRAME_HANDLES, type FrameHandles, handleCursor, handlePoint } from '../view/selection-frame';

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
          <TurnGrip box={box} px={px} half={half} offsetPx={ROTATE_OFFSET_PX} handle="rotate" onHandle={onHandle}>
            <title>{translate('editor.rotateHandle')}</title>
          </TurnGrip>
        </g>
      )}
      {handles.scale && <ScaleGrips box={box} px={px} half={half} className="ss-frame-handle" onHandle={onHandle} />}
    </g>
  );
}

type OnHandle = (handle: string, event: ReactPointerEvent<SVGElement>) => void;

/** The round turn handle `offsetPx` screen pixels above the box's top edge, with its stem. */
export function TurnGrip(props: { box: Box; px: number; half: number; offsetPx: number; handle: string; onHandle: OnHandle; children?: ReactNode }) {
  const { box, px, half, handle, onHandle } = props;
  const top = handlePoint(box, 'n');
  const knobY = top.y - props.offsetPx / px;
  return (
    <>
      <line x1={top.x} y1={top.y} x2={top.x} y2={knobY} stroke="var(--accent)" strokeWidth={1 / px} pointerEvents="none" />
      <circle
        data-handle={handle}
        cx={top.x}
        cy={knobY}
        r={1.15 * half}
        fill="#ffffff"
        stroke="var(--accent)"
        strokeWidth={1.2 / px}
        style={{ cursor: 'grab' }}
        onPointerDown={(event) => onHandle(handle, event)}
      >
        {props.children}
      </circle>
    </>
  );
}

/** The eight square scale handles of a box, named `prefix` + 'nw' … 'w'. */
export function ScaleGrips({ box, px, half, prefix = '', className, onHandle }: { box: Box; px: number; half: number; prefix?: string; className?: string; onHandle: OnHandle }) {
  return (
    <>
      {FRAME_HANDLES.map((handle) => {
        const p = handlePoint(box, handle);
        return (
          <rect
            key={handle}
            className={className}
            data-handle={`${prefix}${handle}`}
            x={p.x - half}
            y={p.y - half}
            width={2 * half}
            height={2 * half}
            fill="#ffffff"
            stroke="var(--accent)"
            strokeWidth={1.2 / px}
            style={{ cursor: handleCursor(handle) }}
            onPointerDown={(event) => onHandle(`${prefix}${handle}`, event)}
          />
        );
      })}
    </>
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
