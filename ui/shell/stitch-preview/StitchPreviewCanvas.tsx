// The stitch file's plan drawn by the stitch preview up to the playback
// position, without a hoop: a machine file carries none. Zoom and pan are
// this mount's own; the plan store's point and density switches apply here
// as in the design preview, while jumps and colour changes are switched per
// view. A density overlay that fails offers to try again.
import { type PointerEvent, type WheelEvent, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import { DEFAULT_PREVIEW_VIEW, type PreviewView, panView, zoomViewAt } from '../../preview/plan-segments';
import { StitchPreview } from '../../preview/stitch-preview';
import { workerHeatSource } from '../../preview/worker-roads';
import { useShellContext } from '../../window/shell-context';

const WHEEL_RATE = 0.0015;

export interface StitchPreviewCanvasProps {
  readonly plan: StitchPlan;
  readonly position: number;
  readonly dark: boolean;
  readonly showJumps: boolean;
  readonly showColorChanges: boolean;
  /** Thread-order entries to highlight: the selected blocks among the drawn ones. */
  readonly focus: readonly number[];
  readonly view: PreviewView;
  onView(view: PreviewView): void;
}

export function StitchPreviewCanvas({ plan, position, dark, showJumps, showColorChanges, focus, view, onView }: StitchPreviewCanvasProps) {
  const { core, plans } = useShellContext();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const previewRef = useRef<StitchPreview | null>(null);
  const fitted = useRef(false);
  const positionRef = useRef(position);
  positionRef.current = position;
  const jumpsRef = useRef(showJumps);
  jumpsRef.current = showJumps;
  const points = useStore(plans, (s) => s.showPoints);
  const heat = useStore(plans, (s) => s.showHeat);
  const [heatFailed, setHeatFailed] = useState(false);
  const drag = useRef<{ x: number; y: number; view: PreviewView } | null>(null);

  useLayoutEffect(() => {
    const preview = new StitchPreview(canvasRef.current!, { heat: workerHeatSource(core) });
    preview.setDrawHoop(false);
    preview.setHeatErrorHandler(() => setHeatFailed(true));
    previewRef.current = preview;
    const stage = stageRef.current!;
    const resize = () => {
      const box = stage.getBoundingClientRect();
      preview.resize(box.width, box.height, devicePixelRatio || 1, positionRef.current);
    };
    const observer = new ResizeObserver(resize);
    observer.observe(stage);
    resize();
    return () => {
      observer.disconnect();
      preview.dispose();
      previewRef.current = null;
    };
  }, [core]);

  // The first plan with commands fits the view; later ones (edits) keep zoom and pan.
  useLayoutEffect(() => {
    const preview = previewRef.current!;
    preview.setPlan(plan, null, jumpsRef.current, positionRef.current, !fitted.current);
    if (plan.stitches.length > 0) fitted.current = true;
    if (canvasRef.current) canvasRef.current.dataset.planCommands = String(plan.stitches.length);
  }, [plan]);

  useEffect(() => previewRef.current?.setDarkBackground(dark), [dark]);
  useEffect(() => previewRef.current?.setShowJumps(showJumps), [showJumps]);
  useEffect(() => previewRef.current?.setShowColorChanges(showColorChanges), [showColorChanges]);
  useEffect(() => previewRef.current?.setShowPoints(points), [points]);
  useEffect(() => {
    setHeatFailed(false);
    previewRef.current?.setShowHeat(heat);
  }, [heat]);
  useEffect(() => previewRef.current?.setFocus(focus), [focus]);

  useEffect(() => {
    const frame = requestAnimationFrame(() => previewRef.current?.setView(view, positionRef.current));
    return () => cancelAnimationFrame(frame);
  }, [view]);

  useEffect(() => {
    previewRef.current?.drawTo(position);
    if (canvasRef.current) canvasRef.current.dataset.position = String(position);
  }, [position]);

  const baseFit = () => {
    const preview = previewRef.current!;
    const shown = preview.fit;
    return { scale: shown.scale / view.zoom, offsetX: (shown.offsetX - view.panX) / view.zoom, offsetY: (shown.offsetY - view.panY) / view.zoom };
  };
  const onWheel = (event: WheelEvent) => {
    const box = event.currentTarget.getBoundingClientRect();
    onView(zoomViewAt(view, Math.exp(-event.deltaY * WHEEL_RATE), event.clientX - box.left, event.clientY - box.top, baseFit()));
  };
  const onPointerDown = (event: PointerEvent) => {
    if (event.button !== 0 && event.button !== 1) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, view };
    previewRef.current?.beginViewGesture();
  };
  const onPointerMove = (event: PointerEvent) => {
    const d = drag.current;
    if (d) previewRef.current?.setViewLive(panView(d.view, event.clientX - d.x, event.clientY - d.y), positionRef.current);
  };
  const onPointerUp = (event: PointerEvent) => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    const next = panView(d.view, event.clientX - d.x, event.clientY - d.y);
    previewRef.current?.endViewGesture(next, positionRef.current);
    onView(next);
  };

  return (
    <div className="stitch-preview-stage" ref={stageRef}>
      <canvas
        ref={canvasRef}
        className="stitch-preview-canvas"
        onWheel={onWheel}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onDoubleClick={() => onView(DEFAULT_PREVIEW_VIEW)}
      />
      {heatFailed && heat && (
        <div className="stitch-preview-failure" role="alert">
          <span>
            {translate('compute.stage.density')}: {translate('compute.failed')}
          </span>
          <button
            type="button"
            className="btn"
            onClick={() => {
              setHeatFailed(false);
              previewRef.current?.retryHeat();
            }}
          >
            {translate('compute.retry')}
          </button>
        </div>
      )}
    </div>
  );
}
