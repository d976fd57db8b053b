// The canvas is busy while a gesture has something on screen that Escape
// would take back: a pen path, a live freehand stroke, a draw preview, a
// knife or fill-angle line, a measurement, a joined source being drawn or
// edited, or the path knife armed. The toolbar's Cancel and the colour
// picker's pipette read it.
import type { ViewStore } from '../editor/view-store';
import type { GestureStore } from '../tools';

type Shown = Pick<ReturnType<GestureStore['getState']>, 'pen' | 'freehand' | 'drawPreview' | 'polyline' | 'measurement' | 'joinedDraft'>;

export function gestureBusy(g: Shown, knifePathArmed: boolean): boolean {
  return g.pen !== null || g.freehand !== null || g.drawPreview !== null || g.polyline !== null || g.measurement !== null || g.joinedDraft !== null || knifePathArmed;
}

/** Publishes the flag whenever it changes; answers the unsubscribe, which clears it. */
export function publishCanvasBusy(gesture: GestureStore, view: ViewStore): () => void {
  const update = () => {
    const busy = gestureBusy(gesture.getState(), view.getState().pendingKnifePath);
    if (view.getState().canvasBusy !== busy) view.getState().setCanvasBusy(busy);
  };
  update();
  const stops = [gesture.subscribe(update), view.subscribe(update)];
  return () => {
    stops.forEach((stop) => stop());
    view.getState().setCanvasBusy(false);
  };
}
