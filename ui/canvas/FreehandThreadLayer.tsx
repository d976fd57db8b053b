// The freehand stroke's live stitches, and those of finished strokes until
// the stitch picture shows their objects: a canvas over the drawing surface,
// drawn by the thread renderer where the page has WebGL2, else as round
// 0.4 mm lines. Each run is repeated at every symmetry placement.
import { useEffect, useMemo, useRef } from 'react';
import { useStore } from 'zustand';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore, Viewport } from '../editor/view-store';
import type { Point } from '../model/path';
import type { Affine } from '../model/project';
import { type InstanceBuffers, runInstanceBuffers } from '../preview/instance-buffers';
import { THREAD_WIDTH_MM } from '../preview/thread-renderer';
import { type GestureStore, keptStrokesFor } from '../tools';
import { clearedCanvas, dropSharedRenderer, sharedRenderer } from './StitchPictureLayer';

export interface FreehandThreadLayerProps {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly gesture: GestureStore;
  readonly viewport: Viewport;
  readonly width: number;
  readonly height: number;
}

export interface ThreadGroup {
  readonly runs: readonly Float64Array[];
  readonly colour: string;
  readonly placements: readonly Affine[];
}

const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];

/** A flat run x0, y0, … moved by the placement into design points. */
export function placedRun(run: Float64Array, t: Affine): Point[] {
  const out: Point[] = [];
  for (let i = 0; i + 1 < run.length; i += 2) {
    const x = run[i]!;
    const y = run[i + 1]!;
    out.push({ x: t[0] * x + t[2] * y + t[4], y: t[1] * x + t[3] * y + t[5] });
  }
  return out;
}

/** Every group's runs at the stroke itself and at each of its copies' placements. */
export function placedGroups(groups: readonly ThreadGroup[]): { runs: Point[][]; colour: string }[] {
  return groups.map((g) => ({ colour: g.colour, runs: [IDENTITY, ...g.placements].flatMap((t) => g.runs.map((run) => placedRun(run, t))) }));
}

/** One instance set of several colours, later groups in front. */
function groupInstances(groups: readonly { runs: Point[][]; colour: string }[]): InstanceBuffers {
  const parts = groups.map((g) => runInstanceBuffers(g.runs, g.colour));
  const count = parts.reduce((n, p) => n + p.count, 0);
  const segs = new Float32Array(count * 4);
  const cols = new Float32Array(count * 3);
  const depth = new Float32Array(count);
  let k = 0;
  for (const p of parts) {
    segs.set(p.segs, k * 4);
    cols.set(p.cols, k * 3);
    k += p.count;
  }
  for (let i = 0; i < count; i += 1) depth[i] = count === 1 ? 0.5 : i / (count - 1);
  return { segs, cols, depth, count, ranges: new Map() };
}

function paintLines(ctx: CanvasRenderingContext2D, groups: readonly { runs: Point[][]; colour: string }[], viewport: Viewport, ratio: number) {
  ctx.save();
  ctx.setTransform(viewport.scale * ratio, 0, 0, viewport.scale * ratio, viewport.tx * ratio, viewport.ty * ratio);
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.lineWidth = THREAD_WIDTH_MM;
  for (const g of groups) {
    ctx.strokeStyle = g.colour;
    ctx.beginPath();
    for (const run of g.runs) {
      run.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
    }
    ctx.stroke();
  }
  ctx.restore();
}

/** Which renderer drew the layer last, for the tests and screenshots. */
export type ThreadLayerRenderer = 'webgl' | '2d';

function draw(canvas: HTMLCanvasElement, groups: readonly ThreadGroup[], props: FreehandThreadLayerProps): ThreadLayerRenderer | null {
  const ratio = window.devicePixelRatio || 1;
  const ctx = clearedCanvas(canvas, props.width, props.height, ratio);
  if (!ctx) return null;
  const placed = placedGroups(groups);
  const gl = sharedRenderer();
  if (gl) {
    try {
      gl.renderer.upload(groupInstances(placed));
      const { scale, tx, ty } = props.viewport;
      gl.renderer.draw(scale, tx, ty, props.width, props.height, ratio);
      ctx.drawImage(gl.canvas, 0, 0);
      return 'webgl';
    } catch {
      dropSharedRenderer();
    }
  }
  paintLines(ctx, placed, props.viewport, ratio);
  return '2d';
}

/** Drops kept strokes once the picture lists their objects, and all of them when the picture goes off. */
function useKeptStrokes(editor: EditorStore, view: ViewStore) {
  const kept = keptStrokesFor(editor);
  const pictureIds = useStore(view, (s) => s.stitchPictureIds);
  const on = useStore(view, (s) => s.stitchView && s.liveCalc);
  useEffect(() => {
    if (!on) kept.getState().clear();
    else kept.getState().dropListed(pictureIds);
  }, [kept, on, pictureIds]);
  return useStore(kept, (s) => s.strokes);
}

export function FreehandThreadLayer(props: FreehandThreadLayerProps) {
  const { editor, view, gesture } = props;
  const canvas = useRef<HTMLCanvasElement>(null);
  const kept = useKeptStrokes(editor, view);
  const live = useStore(gesture, (s) => s.freehand);
  const copies = useStore(gesture, (s) => s.copies);
  const tool = useStore(editor, (s) => s.activeTool);
  const on = useStore(view, (s) => s.stitchView && s.liveCalc);
  const groups = useMemo<ThreadGroup[]>(
    () => [...kept, ...(live?.runs ? [{ runs: live.runs, colour: live.colour, placements: copies }] : [])],
    [kept, live, copies],
  );
  const shown = on && (tool === 'freehand' || kept.length > 0);
  useEffect(() => {
    if (!shown || !canvas.current) return;
    canvas.current.dataset.renderer = draw(canvas.current, groups, props) ?? '';
    // The props object changes with every render; what is drawn depends on these.
  }, [shown, groups, props.viewport, props.width, props.height]);
  if (!shown) return null;
  return <canvas ref={canvas} className="ss-freehand-thread" style={{ width: props.width, height: props.height }} />;
}
