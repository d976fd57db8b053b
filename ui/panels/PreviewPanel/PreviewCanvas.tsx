import { type PointerEvent, type WheelEvent, useEffect, useLayoutEffect, useRef } from 'react';
import { useStore } from 'zustand';
import { formatInteger, translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import type { Hoop } from '../../model/project';
import { DEFAULT_PREVIEW_VIEW, PREVIEW_ZOOM_MAX, PREVIEW_ZOOM_MIN, type FitTransform, type PreviewView, panView, zoomViewAt } from '../../preview/plan-segments';
import { viewOf } from '../../preview/plan-store';
import { StitchPreview } from '../../preview/stitch-preview';
import { workerHeatSource } from '../../preview/worker-roads';
import { useShellContext } from '../../window/shell-context';

const ZOOM_STEP = 1.5;
const WHEEL_RATE = 0.0015;

/** The fit the view was applied to, read back from the shown fit: `applyView` undone. */
const baseOf = (shown: FitTransform, view: PreviewView): FitTransform => ({
  scale: shown.scale / view.zoom,
  offsetX: (shown.offsetX - view.panX) / view.zoom,
  offsetY: (shown.offsetY - view.panY) / view.zoom,
});

interface Props {
  readonly plan: StitchPlan;
  readonly hoop: Pick<Hoop, 'widthMm' | 'heightMm'>;
  readonly position: number;
  readonly tabId: string;
  readonly liveCalc: boolean;
}

/** The plan drawn up to the playback position, zoomed and panned per tab. */
export function PreviewCanvas({ plan, hoop, position, tabId, liveCalc }: Props) {
  const { core, plans, failures } = useShellContext();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const previewRef = useRef<StitchPreview | null>(null);
  const positionRef = useRef(position);
  positionRef.current = position;
  const view = useStore(plans, (s) => viewOf(s, tabId));
  const jumps = useStore(plans, (s) => s.showJumps);
  const changes = useStore(plans, (s) => s.showColorChanges);
  const points = useStore(plans, (s) => s.showPoints);
  const heat = useStore(plans, (s) => s.showHeat);
  const jumpsRef = useRef(jumps);
  jumpsRef.current = jumps;
  const retries = useStore(failures, (s) => s.retryCount);
  const drag = useRef<{ x: number; y: number; view: PreviewView } | null>(null);

  useLayoutEffect(() => {
    const preview = new StitchPreview(canvasRef.current!, { heat: workerHeatSource(core) });
    preview.setHeatErrorHandler((error) => failures.getState().reportCalcFailure('preview-heat', tabId, true, error));
    previewRef.current = preview;
    const stage = stageRef.current!;
    const fit = () => {
      const box = stage.getBoundingClientRect();
      preview.resize(box.width, box.height, devicePixelRatio || 1, positionRef.current);
    };
    const observer = new ResizeObserver(fit);
    observer.observe(stage);
    fit();
    return () => {
      observer.disconnect();
      preview.dispose();
      previewRef.current = null;
    };
  }, [core, failures, tabId]);

  useLayoutEffect(() => {
    const preview = previewRef.current!;
    preview.setDarkBackground(document.documentElement.dataset.theme !== 'light');
    preview.setPlan(plan, hoop, jumpsRef.current, positionRef.current);
  }, [plan, hoop]);

  useEffect(() => {
    const preview = previewRef.current!;
    preview.setShowJumps(jumps);
    preview.setShowColorChanges(changes);
    preview.setShowPoints(points);
    // Density comes from the live plan; with calculation paused it would describe a stale one.
    preview.setShowHeat(heat && liveCalc);
  }, [jumps, changes, points, heat, liveCalc]);

  useEffect(() => {
    if (retries > 0) previewRef.current?.retryHeat();
  }, [retries]);

  // The stored view is applied in the next frame, so a burst of wheel steps draws once.
  useEffect(() => {
    const frame = requestAnimationFrame(() => previewRef.current?.setView(view, positionRef.current));
    return () => cancelAnimationFrame(frame);
  }, [view]);

  useEffect(() => {
    previewRef.current?.drawTo(position);
  }, [position]);

  const setView = (next: PreviewView) => plans.getState().setView(tabId, next);
  const zoomAbout = (factor: number, x?: number, y?: number) => {
    const preview = previewRef.current;
    const box = stageRef.current?.getBoundingClientRect();
    if (!preview || !box) return;
    setView(zoomViewAt(view, factor, x ?? box.width / 2, y ?? box.height / 2, baseOf(preview.fit, view)));
  };
  const onWheel = (event: WheelEvent) => {
    const box = event.currentTarget.getBoundingClientRect();
    zoomAbout(Math.exp(-event.deltaY * WHEEL_RATE), event.clientX - box.left, event.clientY - box.top);
  };
  const onPointerDown = (event: PointerEvent) => {
    if (event.button !== 0 && event.button !== 1) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, view };
    previewRef.current?.beginViewGesture();
  };
  const onPointerMove = (event: PointerEvent) => {
    const d = drag.current;
    if (!d) return;
    previewRef.current?.setViewLive(panView(d.view, event.clientX - d.x, event.clientY - d.y), positionRef.current);
  };
  const onPointerUp = (event: PointerEvent) => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    const next = panView(d.view, event.clientX - d.x, event.clientY - d.y);
    previewRef.current?.endViewGesture(next, positionRef.current);
    setView(next);
  };
  const isDefault = view.zoom === 1 && view.panX === 0 && view.panY === 0;

  return (
    <div className="preview-stage canvas-wrap" ref={stageRef}>
      <canvas
        ref={canvasRef}
        className="preview-canvas"
        onWheel={onWheel}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onDoubleClick={() => setView(DEFAULT_PREVIEW_VIEW)}
      />
      <div className="preview-zoom">
        <button type="button" className="btn btn-icon" title={translate('preview.zoomIn')} aria-label={translate('preview.zoomIn')} disabled={view.zoom >= PREVIEW_ZOOM_MAX} onClick={() => zoomAbout(ZOOM_STEP)}>
          +
        </button>
        <button type="button" className="btn btn-icon" title={translate('preview.zoomOut')} aria-label={translate('preview.zoomOut')} disabled={view.zoom <= PREVIEW_ZOOM_MIN} onClick={() => zoomAbout(1 / ZOOM_STEP)}>
          −
        </button>
        <button type="button" className="btn btn-icon" title={translate('preview.zoomFit')} aria-label={translate('preview.zoomFit')} disabled={isDefault} onClick={() => setView(DEFAULT_PREVIEW_VIEW)}>
          {/* The fonts these systems ship lack the fit glyph; the canvas's own fit button shows this one too. */}
          ⤢
        </button>
      </div>
      {view.zoom !== 1 && <span className="preview-zoom-badge">{translate('preview.zoomValue', { pct: formatInteger(Math.round(view.zoom * 100)) })}</span>}
    </div>
  );
}
