// The stitch picture under the object layer: the shown plan's threads per
// object, fill areas tinted under their stitches and appliqué fabrics laid
// between the stitches sewn before and after them. WebGL2 draws the threads
// when the page has it; otherwise, or once it fails, the 2D thread painter.
import { useEffect, useMemo, useRef } from 'react';
import type { StitchPlan } from '../model/plan';
import type { DesignObject, Project } from '../model/project';
import type { ViewStore, Viewport } from '../editor/view-store';
import { ownerRanges } from '../engine/operations/plan';
import { ThreadRenderer, webgl2Available } from '../preview/thread-renderer';
import { paintInstances } from '../preview/thread-paint';
import { type StitchPicture, fabricSlices, keptInstances, stitchPicture } from './stitch-picture';
import { fabricOf, paintAreaUnderlay } from './fabric-texture';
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

export function sharedRenderer(): { canvas: HTMLCanvasElement; renderer: ThreadRenderer } | null {
  if (shared !== undefined) return shared;
  shared = null;
  if (!webgl2Available()) return null;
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

/** Which renderer drew the last picture, for the tests and the screenshots. */
export type PictureRenderer = 'webgl' | '2d';

interface Frame {
  readonly ctx: CanvasRenderingContext2D;
  readonly picture: StitchPicture;
  readonly objects: ReadonlyMap<string, DesignObject>;
  readonly props: StitchPictureLayerProps;
  readonly ratio: number;
}

const colourOf = (f: Frame, o: DesignObject) => f.props.colours.get(o.colorId) ?? '#7d8494';

function paintFabric(f: Frame, id: string): void {
  const object = f.objects.get(id);
  if (object) paintAreaUnderlay(f.ctx, object, colourOf(f, object), f.props.viewport.scale * f.ratio);
}

function withDesignTransform(f: Frame, paint: () => void): void {
  const { scale, tx, ty } = f.props.viewport;
  f.ctx.save();
  f.ctx.setTransform(scale * f.ratio, 0, 0, scale * f.ratio, tx * f.ratio, ty * f.ratio);
  paint();
  f.ctx.restore();
}

function paintTints(f: Frame): void {
  withDesignTransform(f, () => {
    for (const object of f.props.project.objects) {
      if (!f.objects.has(object.id) || fabricOf(object)) continue;
      paintAreaUnderlay(f.ctx, object, colourOf(f, object), f.props.viewport.scale * f.ratio);
    }
  });
}

function drawWithWebgl(f: Frame, fabricIds: readonly string[]): boolean {
  const gl = sharedRenderer();
  if (!gl) return false;
  const { scale, tx, ty } = f.props.viewport;
  try {
    gl.renderer.upload(f.picture.buffers, f.props.tabId);
    for (const slice of fabricSlices(f.picture, fabricIds)) {
      if (slice.count > 0) {
        gl.renderer.draw(scale, tx, ty, f.props.width, f.props.height, f.ratio, slice);
        f.ctx.drawImage(gl.canvas, 0, 0);
      }
      if (slice.fabricAfter) withDesignTransform(f, () => paintFabric(f, slice.fabricAfter!));
    }
    return true;
  } catch {
    dropSharedRenderer();
    shared = null;
    return false;
  }
}

function drawWith2d(f: Frame, fabricIds: readonly string[]): void {
  const { scale, tx, ty } = f.props.viewport;
  for (const slice of fabricSlices(f.picture, fabricIds)) {
    if (slice.count > 0) paintInstances(f.ctx, f.picture.buffers, scale, tx, ty, f.ratio, slice);
    if (slice.fabricAfter) withDesignTransform(f, () => paintFabric(f, slice.fabricAfter!));
  }
}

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

function drawPicture(canvas: HTMLCanvasElement, picture: StitchPicture, props: StitchPictureLayerProps, ratio: number): PictureRenderer | null {
  const ctx = clearedCanvas(canvas, props.width, props.height, ratio);
  if (!ctx) return null;
  const drawn = new Set(picture.order);
  const objects = new Map(props.project.objects.filter((o) => o.visible).map((o) => [o.id, o]));
  const frame: Frame = { ctx, picture, objects, props, ratio };
  const fabricIds = picture.order.filter((id) => drawn.has(id) && objects.has(id) && fabricOf(objects.get(id)!));
  paintTints(frame);
  if (drawWithWebgl(frame, fabricIds)) return 'webgl';
  drawWith2d(frame, fabricIds);
  return '2d';
}

interface HeldTile {
  readonly tile: TilePlan;
  readonly renderer: PictureRenderer;
}

// What each kept picture canvas was drawn for; the slot holds the canvas itself, so an evicted one frees its pixels.
const heldTiles = new WeakMap<HTMLCanvasElement, HeldTile>();

/** How a shown picture relates to its view. */
enum TileFit {
  Sharp, // the kept tile covers the view at its scale
  Stale, // the kept tile shown scaled or moved: draw it again once the view rests
}

/**
 * The tab's finished picture for this view: the kept tile (scaled and moved
 * when the view no longer matches it), or, without one or when `fresh`, a
 * new tile around the view, drawn and kept.
 */
function tileFor(picture: StitchPicture, props: StitchPictureLayerProps, ratio: number, fresh: boolean) {
  const view = { viewport: props.viewport, width: props.width, height: props.height, ratio };
  const key = tileKey(view);
  const kept = props.slots.readSlot('gl-picture', props.tabId, picture, props.colours, key) as HTMLCanvasElement | undefined;
  const known = kept && heldTiles.get(kept);
  if (kept && known && (covers(known.tile, view) || !fresh)) return { canvas: kept, held: known, fit: covers(known.tile, view) ? TileFit.Sharp : TileFit.Stale };
  const tile = pictureTile(view);
  const canvas = document.createElement('canvas');
  const renderer = drawPicture(canvas, picture, { ...props, ...tile.render }, ratio);
  if (!renderer) return null;
  const held = { tile, renderer };
  heldTiles.set(canvas, held);
  props.slots.writeSlot('gl-picture', props.tabId, picture, props.colours, key, canvas);
  return { canvas, held, fit: TileFit.Sharp };
}

function showPicture(canvas: HTMLCanvasElement, picture: StitchPicture, props: StitchPictureLayerProps, fresh: boolean): { renderer: PictureRenderer; fit: TileFit } | null {
  const ratio = window.devicePixelRatio || 1;
  const found = tileFor(picture, props, ratio, fresh);
  if (!found) return null;
  const width = Math.max(1, Math.round(props.width * ratio));
  const height = Math.max(1, Math.round(props.height * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.clearRect(0, 0, width, height);
  const at = tilePlacement(found.held.tile, { viewport: props.viewport, width: props.width, height: props.height, ratio });
  if (at.k === 1) ctx.drawImage(found.canvas, Math.round(at.x), Math.round(at.y));
  else {
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(found.canvas, at.x, at.y, found.canvas.width * at.k, found.canvas.height * at.k);
  }
  return { renderer: found.held.renderer, fit: found.fit };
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

  // Drawn at most once per animation frame, whatever changed in between;
  // a picture shown stale is drawn afresh once the view has rested.
  useEffect(() => {
    let rest: ReturnType<typeof setTimeout> | undefined;
    const paint = (fresh: boolean) => {
      if (!canvas.current) return;
      const start = performance.now();
      const shown = showPicture(canvas.current, picture, latest.current, fresh);
      if (shown) canvas.current.dataset.renderer = shown.renderer;
      // The benchmarks read how long the last picture took.
      canvas.current.dataset.drawMs = (performance.now() - start).toFixed(2);
      view.getState().setStitchPictureIds(picture.order.join('\n'));
      if (shown?.fit === TileFit.Stale) rest = setTimeout(() => paint(true), REDRAW_AFTER_MS);
    };
    const frame = requestAnimationFrame(() => paint(false));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(rest);
    };
  }, [picture, props.viewport, props.width, props.height, props.colours, project, view]);

  useEffect(() => () => view.getState().setStitchPictureIds(''), [view]);

  return <canvas ref={canvas} className="ss-stitch-canvas" style={{ width: props.width, height: props.height }} />;
}
