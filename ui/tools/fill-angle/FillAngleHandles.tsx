// The fill-angle lines of the selected fill objects, shown whatever the
// tool: a thin line with a dot at each end. Dragging a dot of an unlocked
// object moves that end; the release stores the line in one commit.
import { type PointerEvent as ReactPointerEvent, useState } from 'react';
import { useStore } from 'zustand';
import type { EditorStore } from '../../editor/store/editor-store';
import type { Point } from '../../model/path';
import type { FillParams } from '../../model/stitch-params';

type End = 'start' | 'end';

interface Drag {
  readonly objId: string;
  readonly lineIdx: number;
  readonly which: End;
  readonly last: Point;
}

/** Client coordinates in the millimetres of the group the element sits in. */
function designPoint(event: ReactPointerEvent<Element>): Point | null {
  const group = (event.currentTarget as Element).parentElement as unknown as SVGGraphicsElement | null;
  const matrix = group?.getScreenCTM?.();
  if (!matrix) return null;
  const p = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
  return { x: p.x, y: p.y };
}

export function FillAngleHandles({ editor, px, touch }: { editor: EditorStore; px: number; touch: boolean }) {
  const objects = useStore(editor, (s) => s.project.objects);
  const selection = useStore(editor, (s) => s.selection);
  const [drag, setDrag] = useState<Drag | null>(null);
  const chosen = new Set(selection);
  const fills = objects.filter((o) => chosen.has(o.id) && o.visible && o.params.mode === 'fill' && (o.params.fillAngleLines?.length ?? 0) > 0);
  if (fills.length === 0) return null;

  const release = () => {
    const done = drag;
    setDrag(null);
    const object = done && editor.getState().project.objects.find((o) => o.id === done.objId);
    if (!done || !object || object.locked || object.params.mode !== 'fill') return;
    const lines = (object.params.fillAngleLines ?? []).map((line, i) => (i === done.lineIdx ? { ...line, [done.which]: done.last } : line));
    editor.getState().updateParamsMany([{ id: object.id, params: { ...object.params, fillAngleLines: lines } }]);
  };

  return (
    <g className="ss-fill-angle-lines">
      {fills.flatMap((object) =>
        ((object.params as FillParams).fillAngleLines ?? []).map((line, lineIdx) => {
          const moved = (which: End) => (drag && drag.objId === object.id && drag.lineIdx === lineIdx && drag.which === which ? drag.last : line[which]);
          const start = moved('start');
          const end = moved('end');
          const dot = (which: End, p: Point) => (
            <circle
              key={which}
              className="ss-fill-angle-end"
              cx={p.x}
              cy={p.y}
              r={(touch ? 7 : 4) / px}
              fill="var(--accent)"
              style={{ cursor: object.locked ? 'default' : 'grab' }}
              onPointerDown={(event) => {
                if (event.button !== 0 || object.locked) return;
                event.stopPropagation();
                try {
                  event.currentTarget.setPointerCapture(event.pointerId);
                } catch {
                  // Without capture the drag still follows the pointer over the dot.
                }
                setDrag({ objId: object.id, lineIdx, which, last: p });
              }}
              onPointerMove={(event) => {
                const at = drag ? designPoint(event) : null;
                if (drag && at) setDrag({ ...drag, last: at });
              }}
              onPointerUp={release}
              onPointerCancel={() => setDrag(null)}
            />
          );
          return (
            <g key={`${object.id}:${lineIdx}`}>
              <line x1={start.x} y1={start.y} x2={end.x} y2={end.y} stroke="var(--accent)" strokeWidth={1 / px} pointerEvents="none" />
              {dot('start', start)}
              {dot('end', end)}
            </g>
          );
        }),
      )}
    </g>
  );
}
