// The stitch picture while position compensation is on: the whole
// compensated plan as one layer (the stitches where the compensation moved
// them), and over it, while the comparison is switched on, the drawn
// outlines and an arrow per object showing which way it was pulled.
import { useEffect, useMemo, useReducer, useRef } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import { ownerRanges } from '../engine/operations/plan';
import type { StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { ViewStore, Viewport } from '../editor/view-store';
import type { CalcFailureStore } from '../preview/calc-failures';
import { useCorrectedPlan } from '../preview/plan-fetch';
import type { PagePlanFetch } from '../preview/page-plan-slots';
import type { PositionComparisonStore } from '../preview/density-heat-store';
import { ThreadRenderer, webgl2Available } from '../preview/thread-renderer';
import type { InstanceBuffers } from '../preview/instance-buffers';
import { paintThreadRuns } from '../preview/thread-paint';
import { positionInstances, positionRuns, shiftArrows } from './position-picture';

export interface PositionPlanLayerProps {
  readonly core: Core;
  readonly project: Project;
  readonly tabId: string;
  readonly selection: readonly string[];
  readonly viewport: Viewport;
  readonly width: number;
  readonly height: number;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly fetch: PagePlanFetch;
  readonly comparison: PositionComparisonStore;
}

export type PositionRenderer = 'webgl' | '2d' | 'pending';

const COMPARE_COLOUR = '#af55d6';
const OUTLINE_TOLERANCE_MM = 0.15;

/**
 * A renderer of its own, apart from the per-object layer's: the two layers
 * upload different data under the same tab. Lost with its context, made
 * again when the context comes back.
 */
class OwnRenderer {
  readonly canvas = document.createElement('canvas');
  private renderer: ThreadRenderer | null = null;
  private lost = false;

  constructor(redraw: () => void) {
    this.canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();
      this.lost = true;
      this.dispose();
      redraw();
    });
    this.canvas.addEventListener('webglcontextrestored', () => {
      this.lost = false;
      redraw();
    });
  }

  get(): ThreadRenderer | null {
    if (this.renderer || this.lost || !webgl2Available()) return this.renderer;
    try {
      this.renderer = new ThreadRenderer(this.canvas);
    } catch {
      this.renderer = null;
    }
    return this.renderer;
  }

  dispose(): void {
    try {
      this.renderer?.dispose();
    } catch {
      // a lost context has nothing left to free
    }
    this.renderer = null;
  }

  /** A draw failure gives up on WebGL for this layer. */
  fail(): void {
    this.dispose();
    this.lost = true;
  }
}

interface Scene {
  readonly props: PositionPlanLayerProps;
  readonly plan: StitchPlan;
  readonly instances: InstanceBuffers;
  readonly hidden: ReadonlySet<string>;
}

function sized(canvas: HTMLCanvasElement, props: PositionPlanLayerProps, ratio: number): CanvasRenderingContext2D | null {
  const width = Math.max(1, Math.round(props.width * ratio));
  const height = Math.max(1, Math.round(props.height * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const ctx = canvas.getContext('2d');
  ctx?.clearRect(0, 0, width, height);
  return ctx;
}

function drawPlan(canvas: HTMLCanvasElement, scene: Scene, own: OwnRenderer): PositionRenderer {
  const ratio = window.devicePixelRatio || 1;
  const ctx = sized(canvas, scene.props, ratio);
  if (!ctx) return '2d';
  const { scale, tx, ty } = scene.props.viewport;
  const gl = own.get();
  if (gl) {
    try {
      gl.upload(scene.instances, scene.props.tabId);
      gl.draw(scale, tx, ty, scene.props.width, scene.props.height, ratio);
      ctx.drawImage(own.canvas, 0, 0);
      return 'webgl';
    } catch {
      own.fail();
    }
  }
  ctx.setTransform(scale * ratio, 0, 0, scale * ratio, tx * ratio, ty * ratio);
  for (const run of positionRuns(scene.plan, ownerRanges(scene.plan), scene.hidden)) {
    paintThreadRuns(ctx, [run.points], run.hex, scale * ratio);
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  return '2d';
}

function drawComparison(canvas: HTMLCanvasElement, scene: Scene): void {
  const { props, plan } = scene;
  const ratio = window.devicePixelRatio || 1;
  const ctx = sized(canvas, props, ratio);
  if (!ctx) return;
  const { scale, tx, ty } = props.viewport;
  const toScreen = (p: { x: number; y: number }) => ({ x: p.x * scale + tx, y: p.y * scale + ty });
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.strokeStyle = COMPARE_COLOUR;
  ctx.lineWidth = 1.5;
  ctx.setLineDash([5, 4]);
  ctx.beginPath();
  for (const object of props.project.objects) {
    if (!object.visible || object.params.mode === 'none' || scene.hidden.has(object.id)) continue;
    for (const line of props.core.flattenPath(object.path, OUTLINE_TOLERANCE_MM)) {
      line.points.forEach((p, i) => (i === 0 ? ctx.moveTo(toScreen(p).x, toScreen(p).y) : ctx.lineTo(toScreen(p).x, toScreen(p).y)));
      if (line.closed) ctx.closePath();
    }
  }
  ctx.stroke();
  ctx.setLineDash([]);
  ctx.beginPath();
  for (const arrow of shiftArrows(plan, props.selection, toScreen)) {
    ctx.moveTo(arrow.tail.x, arrow.tail.y);
    ctx.lineTo(arrow.tip.x, arrow.tip.y);
    for (const end of arrow.head) {
      ctx.moveTo(arrow.tip.x, arrow.tip.y);
      ctx.lineTo(end.x, end.y);
    }
  }
  ctx.stroke();
}

function useInstances(slots: PagePlanFetch['slots'], tab: string, plan: StitchPlan | null, hidden: ReadonlySet<string>): InstanceBuffers | null {
  const hiddenKey = [...hidden].sort().join('\n');
  return useMemo(
    () => (plan ? slots.readOrCompute('position-instances', tab, plan, undefined, hiddenKey, () => positionInstances(plan, ownerRanges(plan), hidden)) : null),
    // `hidden` is read through its key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [slots, tab, plan, hiddenKey],
  );
}

export function PositionPlanLayer(props: PositionPlanLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);
  const { project, tabId, view, failures, fetch } = props;
  const plan = useCorrectedPlan({ fetch, failures, tab: tabId, project, liveCalc: true });
  const hidden = useMemo(() => new Set(project.objects.filter((o) => !o.visible).map((o) => o.id)), [project.objects]);
  const instances = useInstances(fetch.slots, tabId, plan, hidden);
  const comparing = useStore(props.comparison, (s) => s.enabled);
  // A lost or restored context redraws with whatever renderer is left.
  const [tick, redraw] = useReducer((n: number) => n + 1, 0);
  const own = useMemo(() => new OwnRenderer(redraw), [redraw]);
  useEffect(() => () => own.dispose(), [own]);

  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      const target = canvas.current;
      if (!target) return;
      if (!plan || !instances) {
        target.dataset.renderer = 'pending';
        sized(target, latest.current, window.devicePixelRatio || 1);
        return;
      }
      const scene: Scene = { props: latest.current, plan, instances, hidden };
      target.dataset.renderer = drawPlan(target, scene, own);
      if (overlay.current && comparing) drawComparison(overlay.current, scene);
      const ids = [...new Set(ownerRanges(plan).map((r) => r.objectId))].filter((id) => id && !hidden.has(id));
      view.getState().setStitchPictureIds(ids.join('\n'));
    });
    return () => cancelAnimationFrame(frame);
  }, [plan, instances, hidden, comparing, own, tick, props.viewport, props.width, props.height, props.selection, view]);

  useEffect(() => () => view.getState().setStitchPictureIds(''), [view]);

  const style = { width: props.width, height: props.height };
  return (
    <>
      <canvas ref={canvas} className="ss-stitch-canvas" data-spread="false" data-renderer="pending" style={style} />
      {comparing && <canvas ref={overlay} className="position-comparison" style={{ ...style, position: 'absolute', left: 0, top: 0 }} />}
    </>
  );
}
