// Wheel steps zoom about the pointer, handled once per animation frame. The
// listener is not passive, so the page itself never scrolls under the canvas.
import { type RefObject, useEffect } from 'react';
import type { ViewStore } from '../../editor/view-store';
import { createWheelZoom } from '../wheel-zoom';
import type { CanvasPoints } from './use-canvas-points';

export function useWheelZoom(host: RefObject<HTMLDivElement | null>, view: ViewStore, { drawingPoint }: CanvasPoints) {
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    const zoom = createWheelZoom(view);
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const p = drawingPoint(event.clientX, event.clientY);
      if (p) zoom.wheel(event.deltaY, p);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      element.removeEventListener('wheel', onWheel);
      zoom.dispose();
    };
  }, [drawingPoint, host, view]);
}
