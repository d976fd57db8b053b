// The stitch picture under the object layer: the shown plan's threads per
// object, fill areas tinted under their stitches and appliqué fabrics laid
// between the stitches sewn before and after them. WebGL2 draws the threads
// on a graphics chip; on a software WebGL2, without one, or once it fails,
// the 2D thread painter. A new picture is drawn in slices across frames
// while the last finished one stays shown, so no page task waits for it.
import { useEffect, useMemo, useRef } from 'react';
import type { StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { ViewStore, Viewport } from '../editor/view-store';
import { ownerRanges } from '../engine/operations/plan';
import { ThreadRenderer } from '../preview/thread-renderer';
import { choosePainter, probeWebgl, storedPainter } from '../preview/painter-choice';
import { type StitchPicture, keptInstances, stitchPicture } from './stitch-picture';
import { type GlTarget, type PictureRenderer, pictureSteps } from './picture-steps';
import { SlicedJob, type Step } from './picture-job';
import type { PlanSlots } from '../engine/cache/plan-slots';
import { currentSnapshot } from '../engine/stitch-job-requests';
import { glInstanceKey } from '../preview/plan-fetch';
import { REDRAW_AFTER_MS, type TilePlan, covers, pictureTile, tileKey, tilePlacement } from './picture-tile';

export interface StitchPictureLayerProps {
  readonly project: Project;
  readonly plan: StitchPlan;
  readonly tabId: string;
  readonly viewport: Viewport;
  readonly width: number;
  readonly height: number;
  readonly colours: ReadonlyMap<string, string>;
  readonly view: ViewStore;
  /** The window's plan-cache slots: the finished picture of the tab is kept in "gl-picture". */
  readonly slots: PlanSlots;
}

// One renderer serves every tab of the window: a WebGL context is scarce,
// and each tab's instances stay uploaded under its id.
let shared: { canvas: HTMLCanvasElement; renderer: ThreadRenderer } | null | undefined;
// Asked once: the page's graphics do not change while it runs.
let painterProbe: ReturnType<typeof probeWebgl> | undefined;

export function sharedRenderer(): { canvas: HTMLCanvasElement; renderer: ThreadRenderer } | null {
  if (shared !== undefined) return shared;
  shared = null;
  painterProbe ??= probeWebgl();
  if (choosePainter(painterProbe, storedPainter()) !== 'webgl') return null;
  try {
    const canvas = document.createElement('canvas');
    shared = { canvas, renderer: new ThreadRenderer(canvas) };
    canvas.addEventListener('webglcontextlost', () => dropSharedRenderer());
  } catch {
    shared = null;
  }
  return shared;
}

export function dropSharedRenderer(): void {
  try {
    shared?.renderer.dispose();
  } catch {
    // a lost context has nothing left to free
  }
  // Undefined, not null: the next draw tries a new renderer, so a context that comes back is used again.
  shared = undefined;
}

export type { PictureRenderer } from './picture-steps';

/** The canvas sized to css × ratio device pixels and cleared, or null without a 2D context. */
export function clearedCanvas(canvas: HTMLCanvasElement, cssWidth: number, cssHeight: number, ratio: number): CanvasRenderingContext2D | null {
  const width = Math.max(1, Math.round(cssWidth * ratio));
  const height = Math.max(1, Math.round(cssHeight * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext('2d');
  ctx?.clearRect(0, 0, width, height);
  return ctx;
}

interface HeldTile {
  readonly tile: TilePlan;
  readonly renderer: PictureRenderer;
  readonly picture: StitchPicture;
  readonly colours: ReadonlyMap<string, string>;
  readonly key: string;
  readonly tab: string;
}

// What each kept picture canvas was drawn for; the slot holds the canvas itself, so an evicted one frees its pixels.
const heldTiles = new WeakMap<HTMLCanvasElement, HeldTile>();

/** How a shown picture relates to its view. */
enum TileFit {
  Sharp, // the kept tile covers the view at its scale
  Stale, // the kept tile shown scaled or moved, or an older picture: draw again
}

interface Shown {
  readonly canvas: HTMLCanvasElement;
  readonly held: HeldTile;
}

/** A tile being drawn in slices, and what it is drawn for. */
interface Drawing {
  readonly job: SlicedJob;
  readonly held: HeldTile;
}

/**
 * One layer's pictures: the tile last finished (shown, scaled and moved,
 * until a newer one is done) and the one being drawn. A drawing for an
 * older picture is cancelled as soon as a newer picture is asked for.
 */
class PictureDrawer {
  shown: Shown | null = null;
  drawing: Drawing | null = null;
  lastJob: SlicedJob | null = null;

  constructor(private readonly onFinished: () => void) {}

  /** The tile to show for this view, starting a new drawing when the kept one will not do. */
  tileFor(picture: StitchPicture, props: StitchPictureLayerProps, ratio: number, fresh: boolean): { shown: Shown; fit: TileFit } | null {
    const view = { viewport: props.viewport, width: props.width, height: props.height, ratio };
    const key = tileKey(view);
    const kept = props.slots.readSlot('gl-picture', props.tabId, picture, props.colours, key) as HTMLCanvasElement | undefined;
    const known = kept && heldTiles.get(kept);
    if (kept && known) this.shown = { canvas: kept, held: known };
    // Another tab's picture is never shown in this one's place.
    if (this.shown && this.shown.held.tab !== props.tabId) this.shown = null;
    const current = !!known && covers(known.tile, view);
    if (!current && (!known || fresh)) this.draw(picture, props, ratio, key);
    else this.cancelOlder(picture, props.colours, key);
    if (!this.shown) return null;
    const same = this.shown.held.picture === picture && this.shown.held.colours === props.colours && this.shown.held.key === key;
    return { shown: this.shown, fit: same && covers(this.shown.held.tile, view) ? TileFit.Sharp : TileFit.Stale };
  }

  dispose(): void {
    this.drawing?.job.cancel();
    this.drawing = null;
  }

  private cancelOlder(picture: StitchPicture, colours: ReadonlyMap<string, string>, key: string): void {
    const d = this.drawing;
    if (d && (d.held.picture !== picture || d.held.colours !== colours || d.held.key !== key)) this.dispose();
  }

  private draw(picture: StitchPicture, props: StitchPictureLayerProps, ratio: number, key: string): void {
    const d = this.drawing;
    // A drawing of the same picture at the same size goes on: a pan meanwhile only moves the finished tile.
    if (d && d.held.picture === picture && d.held.colours === props.colours && d.held.key === key) return;
    this.dispose();
    const view = { viewport: props.viewport, width: props.width, height: props.height, ratio };
    const tile = pictureTile(view);
    const canvas = document.createElement('canvas');
    const ctx = clearedCanvas(canvas, tile.render.width, tile.render.height, ratio);
    if (!ctx) return;
    const gl = sharedRenderer();
    let lost = false;
    const target: GlTarget | null = gl && { ...gl, tab: props.tabId, lost: () => (lost = true) };
    const held: HeldTile = { tile, renderer: gl ? 'webgl' : '2d', picture, colours: props.colours, key, tab: props.tabId };
    // Planning the steps walks every instance (tens of milliseconds for a
    // large fill): it is the job's first step, in a later frame, rather than
    // work of the frame that asked for the picture.
    const steps: Step[] = [];
    steps.push(() => {
      for (const step of pictureSteps(ctx, picture, { ...props, ...tile.render }, ratio, target)) steps.push(step);
    });
    const job = new SlicedJob(steps, () => {
      this.drawing = null;
      if (lost) {
        // The context went during the drawing: the next draw falls back to the 2D painter.
        dropSharedRenderer();
        shared = null;
        this.draw(picture, props, ratio, key);
        return;
      }
      heldTiles.set(canvas, held);
      props.slots.writeSlot('gl-picture', props.tabId, picture, props.colours, key, canvas);
      this.shown = { canvas, held };
      this.onFinished();
    });
    this.drawing = { job, held };
    this.lastJob = job;
    job.start();
  }
}

function showPicture(canvas: HTMLCanvasElement, drawer: PictureDrawer, picture: StitchPicture, props: StitchPictureLayerProps, fresh: boolean): { held: HeldTile; fit: TileFit } | null {
  const ratio = window.devicePixelRatio || 1;
  const found = drawer.tileFor(picture, props, ratio, fresh);
  const width = Math.max(1, Math.round(props.width * ratio));
  const height = Math.max(1, Math.round(props.height * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.clearRect(0, 0, width, height);
  if (!found) return null;
  const { canvas: tileCanvas, held } = found.shown;
  const at = tilePlacement(held.tile, { viewport: props.viewport, width: props.width, height: props.height, ratio });
  if (at.k === 1) ctx.drawImage(tileCanvas, Math.round(at.x), Math.round(at.y));
  else {
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(tileCanvas, at.x, at.y, tileCanvas.width * at.k, tileCanvas.height * at.k);
  }
  return { held, fit: found.fit };
}

export function StitchPictureLayer(props: StitchPictureLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const { plan, project, view } = props;
  const picture = useMemo(
    () => keptInstances(props.slots, props.tabId, plan, project, glInstanceKey(currentSnapshot()), () => stitchPicture(plan, ownerRanges(plan), project.objects)),
    [props.slots, props.tabId, plan, project],
  );

  const latest = useRef(props);
  latest.current = props;
  const repaint = useRef<() => void>(() => {});
  const drawer = useMemo(() => new PictureDrawer(() => repaint.current()), []);
  useEffect(() => () => drawer.dispose(), [drawer]);

  // Shown at most once per animation frame, whatever changed in between; a
  // picture shown stale is drawn afresh once the view has rested, and a new
  // one replaces the shown one only when all its slices are drawn.
  useEffect(() => {
    let rest: ReturnType<typeof setTimeout> | undefined;
    let frame = 0;
    const paint = (fresh: boolean) => {
      const target = canvas.current;
      if (!target) return;
      clearTimeout(rest);
      const start = performance.now();
      const shown = showPicture(target, drawer, picture, latest.current, fresh);
      // The benchmarks read how long the last showing took, and the drawing behind it.
      target.dataset.drawMs = (performance.now() - start).toFixed(2);
      const job = drawer.lastJob;
      if (job) {
        target.dataset.sliceMaxMs = job.longestSliceMs.toFixed(2);
        target.dataset.pictureMs = job.totalMs.toFixed(2);
        target.dataset.slices = String(job.slices);
      }
      if (drawer.drawing) target.dataset.drawing = '';
      else delete target.dataset.drawing;
      if (!shown) return;
      target.dataset.renderer = shown.held.renderer;
      view.getState().setStitchPictureIds(shown.held.picture.order.join('\n'));
      if (shown.fit === TileFit.Stale && !drawer.drawing) rest = setTimeout(() => paint(true), REDRAW_AFTER_MS);
    };
    repaint.current = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => paint(false));
    };
    frame = requestAnimationFrame(() => paint(false));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(rest);
    };
  }, [drawer, picture, props.viewport, props.width, props.height, props.colours, project, view]);

  useEffect(() => () => view.getState().setStitchPictureIds(''), [view]);

  return <canvas ref={canvas} className="ss-stitch-canvas" style={{ width: props.width, height: props.height }} />;
}
