// Wheel zoom gathered per animation frame: every event zooms a pending
// viewport about its pointer, and the frame applies the result once as a
// user view, so a fast wheel costs one redraw a frame however many events
// it sends.
import type { Point } from '../model/path';
import type { ViewStore } from '../editor/view-store';
import { type FrameSource, animationFrames } from './scene';
import { wheelFactor, zoomAt } from '../view/view-transform';

export interface WheelZoom {
  /** One wheel event at a drawing-area point; the caller prevents its default. */
  wheel(deltaY: number, at: Point): void;
  dispose(): void;
}

export function createWheelZoom(view: ViewStore, frames: FrameSource = animationFrames): WheelZoom {
  let pending: ReturnType<ViewStore['getState']>['viewport'] | null = null;
  let handle: number | null = null;
  const apply = () => {
    handle = null;
    if (pending) view.getState().setViewport(pending, true);
    pending = null;
  };
  return {
    wheel(deltaY, at) {
      const state = view.getState();
      pending = zoomAt(pending ?? state.viewport, state.fitScale, wheelFactor(deltaY), at);
      handle ??= frames.request(apply);
    },
    dispose() {
      if (handle !== null) frames.cancel(handle);
      handle = null;
      pending = null;
    },
  };
}
