// The parameter grips of the selected parametric shape: a warn-coloured dot
// for each, over a larger invisible circle that takes the press and names
// the grip. While a grip is dragged they follow the previewed record. They
// lie on a surface of their own over the canvas: WebKit paints the stitch
// picture's foreignObject over any SVG drawn after it in the same surface.
import { type PointerEvent as ReactPointerEvent, useMemo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../../engine/core';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { translateDynamic } from '../../messages/i18n';
import type { GestureStore } from '../../view/gesture-store';
import { SHAPE_HANDLE, shapeGripTarget } from './shape-grips';

const AXIS_CURSOR = { x: 'ew-resize', y: 'ns-resize', radial: 'move' } as const;

export interface ShapeGripsProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly gesture: GestureStore;
  /** The canvas surface in pixels and the view on it. */
  readonly size: { readonly width: number; readonly height: number };
  readonly viewport: { readonly scale: number; readonly tx: number; readonly ty: number };
  readonly touch: boolean;
  readonly onHandle: (handle: string, event: ReactPointerEvent<SVGElement>) => void;
}

export function ShapeGrips({ core, editor, view, gesture, size, viewport, touch, onHandle }: ShapeGripsProps) {
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const locked = useStore(view, (s) => s.shapeGripsLocked);
  const dragged = useStore(gesture, (s) => s.shapeGrip);
  const target = shapeGripTarget(project, selection, locked);
  const spec = target && dragged?.objId === target.objId ? dragged.spec : target?.spec;
  const grips = useMemo(() => (spec ? core.shapeSpecHandles(spec) : []), [core, spec]);
  if (!target || grips.length === 0) return null;
  const px = viewport.scale;
  const dot = (touch ? 5 : 3.5) / px;
  const hit = (touch ? 14 : 8) / px;
  return (
    <svg className="ss-surface ss-grip-surface" width={size.width} height={size.height}>
      <g className="ss-shape-grips" transform={`translate(${viewport.tx} ${viewport.ty}) scale(${px})`}>
        {grips.map((grip) =>
          grip.guide ? (
            <line
              key={`guide-${grip.key}`}
              className="ss-shape-guide"
              x1={grip.guide[0].x}
              y1={grip.guide[0].y}
              x2={grip.guide[1].x}
              y2={grip.guide[1].y}
              stroke="var(--warn)"
              strokeWidth={1 / px}
              strokeDasharray={`${3 / px} ${2 / px}`}
              pointerEvents="none"
            />
          ) : null,
        )}
        {grips.map((grip) => (
          <g key={grip.key} className="ss-shape-grip" data-grip={grip.key}>
            <circle cx={grip.p.x} cy={grip.p.y} r={dot} fill="var(--warn)" stroke="#fff" strokeWidth={1.2 / px} pointerEvents="none" />
            <circle
              cx={grip.p.x}
              cy={grip.p.y}
              r={hit}
              fill="transparent"
              pointerEvents="all"
              data-handle={`${SHAPE_HANDLE}${grip.key}`}
              style={{ cursor: AXIS_CURSOR[grip.axis] }}
              onPointerDown={(event) => onHandle(`${SHAPE_HANDLE}${grip.key}`, event)}
            >
              <title>{translateDynamic(grip.label)}</title>
            </circle>
          </g>
        ))}
      </g>
    </svg>
  );
}
