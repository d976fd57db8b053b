// The symmetry axes on the canvas: every visible axis's mirror lines, the
// tab's axis on top with its centre and angle handles, the ghost copies the
// symmetry panel previews, and the ring of a snapped centre.
import { type PointerEvent as ReactPointerEvent, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { Box, Point } from '../../model/path';
import { isTouchPrimary } from '../../host/platform';
import { pathText } from '../../view/path-text';
import { angleHandle, axisLines } from './axis-drag';
import { type AxisGesture, AxisHandle, axisDraft, startAxisGesture } from './axis-gesture';
import { type SymmetryDeps, followAxes, projectAxes, selectAxis } from '../../view/symmetry-view';
import { previewGhosts } from './symmetry-preview';

export interface AxisOverlayProps extends SymmetryDeps {
  readonly px: number;
  readonly boxes: ReadonlyMap<string, Box>;
  readonly designPoint: (clientX: number, clientY: number) => Point | null;
}

const ANGLE_HANDLE_PX = 48;

export function AxisOverlay({ core, editor, view, px, boxes, designPoint }: AxisOverlayProps) {
  const project = useStore(editor, (s) => s.project);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const tool = useStore(editor, (s) => s.activeTool);
  const nothingSelected = useStore(editor, (s) => s.selection.length === 0 && !s.imageSelected);
  const symmetry = useStore(view, (s) => s.symmetryByTab[tabId]);
  const draftValue = useStore(view, (s) => s.symmetryAxisDraft);
  const previewValue = useStore(view, (s) => s.symmetryPreview);
  const [snap, setSnap] = useState<Point | null>(null);
  const gesture = useRef<{ pointerId: number; drag: AxisGesture } | null>(null);
  const boxesRef = useRef(boxes);
  boxesRef.current = boxes;

  const axesRecord = project.symmetryAxes;
  useEffect(() => followAxes(view, tabId, editor.getState().project), [axesRecord, editor, tabId, view]);

  const ghosts = useMemo(() => previewGhosts(core, project, previewValue, tabId), [core, project, previewValue, tabId]);

  // Escape and undo during a drag drop the draft; nothing is committed.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const running = gesture.current;
      if (!running) return;
      const undo = (event.ctrlKey || event.metaKey) && (event.key === 'z' || event.key === 'Z');
      if (event.key !== 'Escape' && !undo) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      running.drag.cancel();
      gesture.current = null;
      setSnap(null);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
  useEffect(
    () => () => {
      gesture.current?.drag.cancel();
      gesture.current = null;
    },
    [tabId],
  );

  const axes = projectAxes(project).filter((a) => a.visible);
  if (axes.length === 0 && ghosts.length === 0) return null;
  const ownId = symmetry?.axisId ?? null;
  const ordered = [...axes.filter((a) => a.id !== ownId), ...axes.filter((a) => a.id === ownId)];
  const radius = Math.hypot(project.hoop.widthMm, project.hoop.heightMm) * 2 + 2000 / px;
  const deps = { core, editor, view, boxes: () => boxesRef.current };

  const press = (axisId: string, handle: AxisHandle) => (event: ReactPointerEvent<SVGElement>) => {
    if (event.button !== 0) return;
    const point = designPoint(event.clientX, event.clientY);
    if (!point) return;
    event.stopPropagation();
    const drag = startAxisGesture(deps, axisId, handle, point);
    if (!drag) return;
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // Without capture the drag still follows the pointer over the canvas.
    }
    gesture.current = { pointerId: event.pointerId, drag };
  };
  const move = (event: ReactPointerEvent<SVGElement>) => {
    const running = gesture.current;
    if (!running || running.pointerId !== event.pointerId) return;
    const point = designPoint(event.clientX, event.clientY);
    if (!point) return;
    const reach = (event.pointerType === 'touch' || isTouchPrimary() ? 12 : 8) / px;
    setSnap(running.drag.move({ point, shiftKey: event.shiftKey, altKey: event.altKey, snapRadiusMm: reach }));
  };
  const end = (commit: boolean) => (event: ReactPointerEvent<SVGElement>) => {
    const running = gesture.current;
    if (!running || running.pointerId !== event.pointerId) return;
    gesture.current = null;
    setSnap(null);
    if (commit) running.drag.release();
    else running.drag.cancel();
  };
  const dragHandlers = { onPointerMove: move, onPointerUp: end(true), onPointerCancel: end(false) };

  const drawAxis = (stored: SymmetryAxis) => {
    const axis = axisDraft(draftValue, tabId, stored.id) ?? stored;
    const own = axis.id === ownId;
    const selectable = tool === 'select';
    const lines = axisLines(axis, radius);
    const handle = angleHandle(axis, ANGLE_HANDLE_PX / px);
    return (
      <g key={axis.id} className="ss-axis" data-axis={axis.id} data-locked={axis.locked || undefined}>
        {lines.map(([a, b], k) => (
          <g key={k}>
            <line
              x1={a.x}
              y1={a.y}
              x2={b.x}
              y2={b.y}
              stroke="var(--accent)"
              strokeWidth={1.2 / px}
              strokeDasharray={`${6 / px} ${4 / px}`}
              opacity={own ? 0.7 : 0.3}
              pointerEvents="none"
            />
            {selectable && (
              <line
                className="ss-axis-hit"
                x1={a.x}
                y1={a.y}
                x2={b.x}
                y2={b.y}
                stroke="transparent"
                strokeWidth={10 / px}
                onPointerDown={(event) => {
                  if (event.button !== 0) return;
                  event.stopPropagation();
                  selectAxis({ core, editor, view }, axis.id);
                }}
              />
            )}
          </g>
        ))}
        <circle
          className="ss-axis-centre"
          cx={axis.center.x}
          cy={axis.center.y}
          r={6 / px}
          fill="var(--accent)"
          opacity={0.8}
          style={{ cursor: axis.locked ? 'default' : 'move' }}
          onPointerDown={press(axis.id, AxisHandle.Centre)}
          {...dragHandlers}
        />
        {own && symmetry?.selected && nothingSelected && (
          <circle
            className="ss-axis-angle"
            cx={handle.x}
            cy={handle.y}
            r={5 / px}
            fill="var(--accent)"
            stroke="white"
            strokeWidth={1 / px}
            style={{ cursor: axis.locked ? 'default' : 'grab' }}
            onPointerDown={press(axis.id, AxisHandle.Angle)}
            {...dragHandlers}
          />
        )}
      </g>
    );
  };

  return (
    <g className="ss-symmetry">
      {ghosts.map((ghost) => (
        <path
          key={ghost.key}
          className="ss-symmetry-ghost"
          d={pathText(ghost.path)}
          fill={ghost.closed ? 'var(--accent)' : 'none'}
          fillOpacity={ghost.closed ? 0.1 : 0}
          stroke="var(--accent)"
          strokeWidth={1.3 / px}
          opacity={0.7}
          pointerEvents="none"
        />
      ))}
      {ordered.map(drawAxis)}
      {snap && (
        <circle cx={snap.x} cy={snap.y} r={7 / px} fill="none" stroke="var(--accent)" strokeWidth={2 / px} pointerEvents="none" />
      )}
    </g>
  );
}
