/**
 * The stitch picture of a tile as a list of small steps, in the order the
 * picture is painted: the fill tints, then per textured fabric the threads
 * sewn before it and the fabric itself, then the rest of the threads. Run
 * in one task or sliced across frames (`SlicedJob`), the same steps paint
 * the same pixels. The 2D painter's steps are groups of whole colour runs;
 * WebGL2's are bands of rows, each drawn alone and only its rows read
 * back, so no step waits for the whole picture.
 *
 *   const steps = pictureSteps(ctx, picture, props, ratio, gl);
 *   new SlicedJob(steps.steps, () => keep(canvas)).start();
 */
import type { DesignObject, Project } from '../model/project';
import type { Viewport } from '../editor/view-store';
import type { ThreadRenderer } from '../preview/thread-renderer';
import { instanceRuns, paintThreadRuns } from '../preview/thread-paint';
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

/** Instances of the 2D painter's steps: whole runs are grouped until a step holds about this many. */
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

type Run = { color: string; points: { x: number; y: number }[] };

/**
 * The runs of an instance range in groups of about `size` segments. A run
 * longer than that (a large fill sewn in one colour) is cut into pieces that
 * share their end stitch: its strokes would be one task of hundreds of
 * milliseconds. The picture is always painted from these groups, at once or
 * sliced, so cutting changes nothing between the two.
 */
export function runGroups(runs: readonly Run[], size = PAINT_STEP_INSTANCES): Run[][] {
  const groups: Run[][] = [];
  let group: Run[] = [];
  let held = 0;
  const close = () => {
    if (group.length > 0) groups.push(group);
    group = [];
    held = 0;
  };
  for (const run of runs) {
    for (let from = 0; from === 0 || from < run.points.length - 1; from += size) {
      const points = from === 0 && run.points.length <= size + 1 ? run.points : run.points.slice(from, from + size + 1);
      group.push(points === run.points ? run : { color: run.color, points });
      held += Math.max(1, points.length - 1);
      if (held >= size) close();
    }
  }
  close();
  return groups;
}

function paintSteps(f: Frame, start: number, count: number): Step[] {
  const { scale, tx, ty } = f.view.viewport;
  // The runs are made when the slice is reached, so making them is part of a slice too.
  let groups: Run[][] | null = null;
  const steps: Step[] = [];
  // Pieces of cut runs share a stitch, and a short run fills a group early: a few steps stay spare.
  const groupCount = Math.max(1, Math.ceil((count * 1.25) / PAINT_STEP_INSTANCES) + 2);
  const made = () => (groups ??= runGroups(instanceRuns(f.picture.buffers, start, count)));
  steps.push(() => void made());
  for (let k = 0; k < groupCount; k += 1) {
    steps.push(() => {
      const group = made()[k];
      if (!group) return;
      f.ctx.save();
      f.ctx.setTransform(scale * f.ratio, 0, 0, scale * f.ratio, tx * f.ratio, ty * f.ratio);
      // One painter call per colour run keeps the draw order of the stitches.
      for (const run of group) paintThreadRuns(f.ctx, [run.points], run.color, scale * f.ratio);
      f.ctx.restore();
    });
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
