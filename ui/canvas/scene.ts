/**
 * The canvas draws two scenes on two stacked canvases, each a plain function
 * of what it shows and the view. The static scene shows the committed
 * records and is drawn again only when they or the view change; the
 * interactive scene above it shows what a gesture holds meanwhile (selection
 * frame, previews, guides), so a pointer move never redraws the design.
 * Requests are gathered into at most one drawing per animation frame, and
 * the state is read when the frame comes, so the latest state is drawn
 * however many changes came before it.
 *
 *   const scene = createSceneScheduler({
 *     staticContext, interactiveContext, drawStatic: drawStaticScene, drawInteractive: drawInteractiveScene,
 *     read: () => ({ records: editor.project, overlay: gesture.overlay, view: viewStore.viewport }),
 *   });
 *   scene.invalidate('interactive'); // a pointer move
 *   scene.invalidate('static');      // a commit
 */
import type { Project } from '../model/project';

/** Design millimetres to canvas pixels: p maps to (p.x·scale + tx, p.y·scale + ty). */
export interface Viewport {
  /** Pixels per millimetre. */
  readonly scale: number;
  readonly tx: number;
  readonly ty: number;
}

export type DrawStaticScene<Records = Project> = (ctx: CanvasRenderingContext2D, records: Records, view: Viewport) => void;

export type DrawInteractiveScene<Overlay> = (ctx: CanvasRenderingContext2D, overlay: Overlay, view: Viewport) => void;

export type SceneLayer = 'static' | 'interactive';

export interface SceneState<Records, Overlay> {
  readonly records: Records;
  readonly overlay: Overlay;
  readonly view: Viewport;
}

/** The page's animation frames; tests pass frames they run by hand. */
export interface FrameSource {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export const animationFrames: FrameSource = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export interface SceneSetup<Records, Overlay> {
  readonly staticContext: CanvasRenderingContext2D;
  readonly interactiveContext: CanvasRenderingContext2D;
  readonly drawStatic: DrawStaticScene<Records>;
  readonly drawInteractive: DrawInteractiveScene<Overlay>;
  read(): SceneState<Records, Overlay>;
  readonly frames?: FrameSource;
}

export interface SceneScheduler {
  /** Draws the layer at the next animation frame; a view change invalidates both. */
  invalidate(layer: SceneLayer): void;
  /** Drops the pending frame and ignores later requests (the canvas went away). */
  dispose(): void;
}

export function createSceneScheduler<Records, Overlay>(setup: SceneSetup<Records, Overlay>): SceneScheduler {
  const frames = setup.frames ?? animationFrames;
  const dirty = { static: false, interactive: false };
  let pending: number | null = null;
  let disposed = false;

  const draw = () => {
    pending = null;
    const { static: drawStatic, interactive: drawInteractive } = dirty;
    // Cleared before drawing: a request made by a drawing, or after one that
    // threw, gets a frame of its own.
    dirty.static = dirty.interactive = false;
    const state = setup.read();
    if (drawStatic) setup.drawStatic(setup.staticContext, state.records, state.view);
    if (drawInteractive) setup.drawInteractive(setup.interactiveContext, state.overlay, state.view);
  };

  return {
    invalidate(layer) {
      if (disposed) return;
      dirty[layer] = true;
      pending ??= frames.request(draw);
    },
    dispose() {
      disposed = true;
      if (pending !== null) frames.cancel(pending);
      pending = null;
    },
  };
}
