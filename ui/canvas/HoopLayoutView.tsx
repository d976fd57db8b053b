// The multi-hoop layout on the canvas with a tool that takes its handles: the hoop cells,
// and what can be dragged: in grid mode the seams (a 1.6 px line with a
// 12 px grab line), in free mode each hoop by a 14 px border. A running
// drag shows the layout where it would go.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { ViewStore } from '../editor/view-store';
import type { Project } from '../model/project';
import { type CanvasHandleNames, type GestureStore, type HandlePress, cellsBounds, gridSeams } from '../tools';
import { settingsStore } from '../model/settings/settings-store';
import type { Hoop } from '../model/project';
import type { HoopCell } from '../model/multi-hoop';
import { MountSide } from './HoopOutline';

interface Props {
  readonly core: Core;
  readonly project: Project;
  readonly view: ViewStore;
  readonly gesture: GestureStore;
  readonly px: number;
  /** The press names of the hoops' borders and the seams. */
  readonly names: Pick<CanvasHandleNames, 'hoop' | 'seam'>;
  readonly onHandle: HandlePress;
}

export function HoopLayoutView({ core, project, view, gesture, px, names, onHandle }: Props) {
  const multiHoop = useStore(view, (s) => s.multiHoop);
  const draggedOffset = useStore(gesture, (s) => s.hoopGridOffset);
  const hoopMove = useStore(gesture, (s) => s.hoopMove);
  const hoops = useStore(settingsStore, (s) => s.hoops);
  const cells = useMemo(() => {
    if (!multiHoop.enabled) return [];
    const shown = draggedOffset ? { ...multiHoop, offsetMm: draggedOffset } : multiHoop;
    const manual = (project.manualHoops ?? []).map((h, i) => (hoopMove?.index === i ? { ...h, x: h.x + hoopMove.d.x, y: h.y + hoopMove.d.y } : h));
    return core.multiHoopCells(project.objects, project.hoop, manual, shown);
  }, [core, draggedOffset, hoopMove, multiHoop, project]);
  const bounds = cellsBounds(cells);
  if (cells.length < 2 || !bounds) return null;
  return (
    <g className="ss-hoop-layout">
      {cells.map((c, i) => (
        <g key={i}>
          <rect x={c.x} y={c.y} width={c.w} height={c.h} fill="none" stroke="var(--accent)" strokeWidth={1.2 / px} strokeDasharray={`${5 / px} ${4 / px}`} pointerEvents="none" />
          <MountSide x={c.x} y={c.y} w={c.w} h={c.h} side={cellMountSide(c, hoops, project.hoop)} px={px} />
          {c.rot === 90 && (
            <text x={c.x + 15 / px} y={c.y + 15 / px + 13 / px} fontSize={13 / px} fill="var(--accent)" pointerEvents="none">
              ↻90°
            </text>
          )}
          {multiHoop.mode === 'manual' && (
            <rect
              data-handle={`${names.hoop}${i}`}
              x={c.x}
              y={c.y}
              width={c.w}
              height={c.h}
              fill="none"
              stroke="transparent"
              strokeWidth={14 / px}
              pointerEvents="stroke"
              style={{ cursor: 'move' }}
              onPointerDown={(event) => onHandle(`${names.hoop}${i}`, event)}
            />
          )}
        </g>
      ))}
      {multiHoop.mode === 'grid' &&
        gridSeams(cells, multiHoop.hoopOverlapMm).map((seam) => {
          const line = seam.axis === 'x'
            ? { x1: seam.at, x2: seam.at, y1: bounds.minY, y2: bounds.maxY }
            : { x1: bounds.minX, x2: bounds.maxX, y1: seam.at, y2: seam.at };
          const handle = `${names.seam}${seam.axis}`;
          return (
            <g key={`${seam.axis}${seam.at}`} className="ss-seam">
              <line {...line} stroke="var(--accent)" strokeWidth={1.6 / px} pointerEvents="none" />
              <line
                {...line}
                data-handle={handle}
                stroke="transparent"
                strokeWidth={12 / px}
                style={{ cursor: seam.axis === 'x' ? 'ew-resize' : 'ns-resize' }}
                onPointerDown={(event) => onHandle(handle, event)}
              />
            </g>
          );
        })}
    </g>
  );
}

/** A cell clamps like the settings hoop of its size, else like the design's hoop. */
export function cellMountSide(cell: HoopCell, hoops: readonly Hoop[], fallback: Hoop): string {
  const match = hoops.find((h) => Math.abs(h.widthMm - cell.w) <= 0.5 && Math.abs(h.heightMm - cell.h) <= 0.5);
  return (match ?? fallback).mountSide ?? 'left';
}
