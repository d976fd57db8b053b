// Client coordinates to the canvas element's pixels, to the unturned
// drawing area's pixels and to design millimetres under the current view.
import { type RefObject, useCallback } from 'react';
import type { ViewStore } from '../../editor/view-store';
import type { Point } from '../../model/path';
import { elementToDrawing } from '../../view/view-transform';
import type { LatestCanvas } from './pointer-events';

export interface CanvasPoints {
  elementPoint(clientX: number, clientY: number): Point | null;
  drawingPoint(clientX: number, clientY: number): Point | null;
  designPoint(clientX: number, clientY: number): Point | null;
}

export function useCanvasPoints(host: RefObject<HTMLDivElement | null>, view: ViewStore, latest: LatestCanvas): CanvasPoints {
  const elementPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const rect = host.current?.getBoundingClientRect();
      return rect ? { x: clientX - rect.left, y: clientY - rect.top } : null;
    },
    [host],
  );
  const drawingPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const p = elementPoint(clientX, clientY);
      const current = latest.current.size;
      return p && current ? elementToDrawing(p, current, view.getState().rotationQuarters) : null;
    },
    [elementPoint, latest, view],
  );
  const designPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const p = drawingPoint(clientX, clientY);
      if (!p) return null;
      const { scale, tx, ty } = view.getState().viewport;
      return { x: (p.x - tx) / scale, y: (p.y - ty) / scale };
    },
    [drawingPoint, view],
  );
  return { elementPoint, drawingPoint, designPoint };
}
