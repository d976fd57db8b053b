// Panning the view by a dragged pointer: the middle button, the primary one
// with Space held, or the pan tool. The view follows the pointer from where
// the press found it.
import { type PointerEvent as ReactPointerEvent, useCallback, useRef, useState } from 'react';
import type { ViewStore } from '../../editor/view-store';
import type { Point } from '../../model/path';
import { panBy } from '../../view/view-transform';
import { capture } from './pointer-events';
import type { CanvasPoints } from './use-canvas-points';

type Gesture = { readonly kind: 'pan'; readonly pointerId: number; readonly start: Point; readonly tx0: number; readonly ty0: number };

export function usePan(view: ViewStore, { drawingPoint }: CanvasPoints) {
  const gesture = useRef<Gesture | null>(null);
  const [panning, setPanning] = useState(false);

  const startPan = useCallback(
    (event: ReactPointerEvent<Element>) => {
      const p = drawingPoint(event.clientX, event.clientY);
      if (!p) return;
      const { tx, ty } = view.getState().viewport;
      gesture.current = { kind: 'pan', pointerId: event.pointerId, start: p, tx0: tx, ty0: ty };
      setPanning(true);
      capture(event);
    },
    [drawingPoint, view],
  );

  /** Moves the view with the panning pointer; other pointers leave it. */
  const panTo = useCallback(
    (pointerId: number, clientX: number, clientY: number) => {
      const g = gesture.current;
      if (!g || g.pointerId !== pointerId) return;
      const p = drawingPoint(clientX, clientY);
      if (!p) return;
      const state = view.getState();
      state.setViewport(panBy({ ...state.viewport, tx: g.tx0, ty: g.ty0 }, p.x - g.start.x, p.y - g.start.y), true);
    },
    [drawingPoint, view],
  );

  const clearGesture = useCallback(() => {
    gesture.current = null;
    setPanning(false);
  }, []);

  return { gesture, panning, startPan, panTo, clearGesture };
}

export type Pan = ReturnType<typeof usePan>;
