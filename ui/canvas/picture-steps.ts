/**
 * The stitch picture of a tile as a list of small steps, in the order the
 * picture is painted: the fill tints, then per textured fabric the threads
 * sewn before it and the fabric itself, then the rest of the threads. Run
 * in one task or sliced across frames (`SlicedJob`), the same steps paint
 * the same pixels. The 2D painter's steps are chunks of instances;
 * WebGL2's are bands of rows, each drawn alone and only its rows read
 * back, so no step waits for the whole picture.
 *
 *   const steps = pictureSteps(ctx, picture, props, ratio, gl);
 *   new SlicedJob(steps.steps, () => keep(canvas)).start();
 */
import type { DesignObject, Project } from '../model/project';
import type { Viewport } from '../editor/view-store';
import type { ThreadRenderer } from '../preview/thread-renderer';
import { instanceRunBounds, instanceRuns, paintThreadRuns, threadStrokeCount } from '../preview/thread-paint';
import { type StitchPicture, fabricSlices } from './stitch-picture';
import { fabricOf, paintAreaUnderlay } from './fabric-texture';
import type { Step } from './picture-job';

export interface PictureView {
  readonly project: Project;
  readonly viewport: Viewport;
  readonly width: number;
  readonly height: number;
  readonly colours: ReadonlyMap<string, string>;
}

/** Which painter drew a picture, for the tests and the screenshots. */
export type PictureRenderer = 'webgl' | '2d';

export interface GlTarget {
  readonly canvas: HTMLCanvasElement | OffscreenCanvas;
  readonly renderer: ThreadRenderer;
  readonly tab: string;
  /** Called once when a band fails; the remaining bands are skipped and the caller draws again in 2D. */
  readonly lost: () => void;
}

/** Instances painted in one of the 2D painter's steps. */
export const PAINT_STEP_INSTANCES = 1200;
/** Device-pixel rows of one WebGL2 band. */
export const GL_BAND_ROWS = 96;
const TINT_STEP_OBJECTS = 24;

interface Frame {
  readonly ctx: CanvasRenderingContext2D;
  readonly picture: StitchPicture;
  readonly objects: ReadonlyMap<string, DesignObject>;
  readonly view: PictureView;
  readonly ratio: number;
}

const colourOf = (f: Frame, o: DesignObject) => f.view.colours.get(o.colorId) ?? '#7d8494';

function withDesignTransform(f: Frame, paint: () => void): void {
  const { scale, tx, ty } = f.view.viewport;
  f.ctx.save();
  f.ctx.setTransform(scale * f.ratio, 0, 0, scale * f.ratio, tx * f.ratio, ty * f.ratio);
  paint();
  f.ctx.restore();
}

function paintUnderlays(f: Frame, objects: readonly DesignObject[]): void {
  withDesignTransform(f, () => {
    for (const object of objects) paintAreaUnderlay(f.ctx, object, colourOf(f, object), f.view.viewport.scale * f.ratio);
  });
}

function tintSteps(f: Frame): Step[] {
  const tinted = f.view.project.objects.filter((o) => f.objects.has(o.id) && !fabricOf(o));
  const steps: Step[] = [];
  for (let i = 0; i < tinted.length; i += TINT_STEP_OBJECTS) {
    const group = tinted.slice(i, i + TINT_STEP_OBJECTS);
    steps.push(() => paintUnderlays(f, group));
  }
  return steps;
}

/**
 * The 2D painter's steps: the instances in groups of whole colour runs, at
 * most `PAINT_STEP_INSTANCES` a step. A run longer than that (a large fill
 * sewn in one colour) would be one task of hundreds of milliseconds painted
 * whole; it is painted in pieces, one stroke of the thread's look at a time
 * over all its pieces, so that no piece's dark body covers the colour of
 * the piece before it. The picture is always painted from these steps, at
 * once or sliced, so both give the same pixels.
 */
function paintSteps(f: Frame, start: number, count: number): Step[] {
  const scale = f.view.viewport.scale * f.ratio;
  const buffers = f.picture.buffers;
  const steps: Step[] = [];
  const bounds = instanceRunBounds(buffers, start, count);
  let group = start;
  const flush = (to: number) => {
    const from = group;
    if (to > from) {
      steps.push(() =>
        withDesignTransform(f, () => {
          // One painter call per colour run keeps the draw order of the stitches.
          for (const run of instanceRuns(buffers, from, to - from)) paintThreadRuns(f.ctx, [run.points], run.color, scale);
        }),
      );
    }
    group = to;
  };
  for (let i = 0; i + 1 < bounds.length; i += 1) {
    const runStart = bounds[i]!;
    const runEnd = bounds[i + 1]!;
    if (runEnd - runStart > PAINT_STEP_INSTANCES) {
      flush(runStart);
      steps.push(...longRunSteps(f, runStart, runEnd, scale));
      group = runEnd;
    } else if (runEnd - group > PAINT_STEP_INSTANCES) {
      flush(runStart);
    }
  }
  flush(bounds[bounds.length - 1]!);
  return steps;
}

function longRunSteps(f: Frame, runStart: number, runEnd: number, scale: number): Step[] {
  const buffers = f.picture.buffers;
  const pieces: { start: number; count: number; runs?: ReturnType<typeof instanceRuns> }[] = [];
  for (let at = runStart; at < runEnd; at += PAINT_STEP_INSTANCES) pieces.push({ start: at, count: Math.min(PAINT_STEP_INSTANCES, runEnd - at) });
  const steps: Step[] = [];
  const strokes = threadStrokeCount(scale);
  for (let stroke = 0; stroke < strokes; stroke += 1) {
    for (const piece of pieces) {
      steps.push(() =>
        withDesignTransform(f, () => {
          piece.runs ??= instanceRuns(buffers, piece.start, piece.count);
          for (const run of piece.runs) paintThreadRuns(f.ctx, [run.points], run.color, scale, { from: stroke, to: stroke + 1 });
          if (stroke === strokes - 1) piece.runs = undefined;
        }),
      );
    }
  }
  return steps;
}

function bandSteps(f: Frame, gl: GlTarget, state: { failed: boolean }, start: number, count: number): Step[] {
  const { scale, tx, ty } = f.view.viewport;
  const height = f.ctx.canvas.height;
  const steps: Step[] = [];
  for (let top = 0; top < height; top += GL_BAND_ROWS) {
    steps.push(() => {
      if (state.failed) return;
      try {
        gl.renderer.upload(f.picture.buffers, gl.tab);
        gl.renderer.draw(scale, tx, ty, f.view.width, f.view.height, f.ratio, { start, count }, { top, height: GL_BAND_ROWS });
        const rows = Math.min(GL_BAND_ROWS, height - top);
        f.ctx.drawImage(gl.canvas, 0, top, f.ctx.canvas.width, rows, 0, top, f.ctx.canvas.width, rows);
      } catch {
        state.failed = true;
        gl.lost();
      }
    });
  }
  return steps;
}

/**
 * The steps that paint the picture onto `ctx`, its canvas already sized to
 * the view and cleared; with `gl` the threads are drawn by WebGL2.
 */
export function pictureSteps(ctx: CanvasRenderingContext2D, picture: StitchPicture, view: PictureView, ratio: number, gl: GlTarget | null): Step[] {
  const objects = new Map(view.project.objects.filter((o) => o.visible).map((o) => [o.id, o]));
  const f: Frame = { ctx, picture, objects, view, ratio };
  const drawn = new Set(picture.order);
  const fabricIds = picture.order.filter((id) => drawn.has(id) && objects.has(id) && fabricOf(objects.get(id)!));
  const steps = tintSteps(f);
  const state = { failed: false };
  for (const slice of fabricSlices(picture, fabricIds)) {
    if (slice.count > 0) steps.push(...(gl ? bandSteps(f, gl, state, slice.start, slice.count) : paintSteps(f, slice.start, slice.count)));
    const fabric = slice.fabricAfter ? objects.get(slice.fabricAfter) : undefined;
    if (fabric) steps.push(() => paintUnderlays(f, [fabric]));
  }
  return steps;
}
