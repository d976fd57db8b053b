// The editor's drawing area: the hoop, the grid, the design objects, the
// selection frame and the direction marks, with the view buttons, file drop
// and the failure panel. It owns no document state: edits go through the
// editor store, view changes through the view store.
import { type DragEvent, type PointerEvent as ReactPointerEvent, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import { type ViewStore, pageViewStore } from '../editor/view-store';
import { translate } from '../messages/i18n';
import { isTouchPrimary } from '../host/platform';
import { CanvasButtons } from './CanvasButtons';
import { DirectionMarks, directionMarkObjects } from './DirectionMarks';
import { FailurePanel } from './FailurePanel';
import { HoopOutline } from './HoopOutline';
import { Emphasis, ObjectView } from './ObjectView';
import { SelectionFrame } from './SelectionFrame';
import { type CalcFailureStore, calcFailureStore } from './calc-failures';
import { boxOfIds, objectBoxes, overHoopIds, selectedUnlockedIds } from './canvas-geometry';
import { useCanvasInput } from './use-canvas-input';
import { useCanvasSize } from './use-canvas-size';
import { dispatchDroppedFiles } from './drop-files';
import { scaledBox } from './selection-frame';
import { pathText } from './path-text';
import { ToolOverlay } from '../tools/ToolOverlay';
import { type PlanStore, createPlanStore } from '../preview/plan-store';
import { type DensityHeatStore, densityHeatStore } from '../preview/density-heat-store';
import { StitchPictureLayer } from './StitchPictureLayer';
import { ProblemPing } from './ProblemPing';
import { keepInView } from './view-transform';
import './editor-canvas.css';

export interface EditorCanvasProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view?: ViewStore;
  readonly failures?: CalcFailureStore;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
  /** The window's shown plan: with the stitch view on, its stitches are drawn in place of the shapes. */
  readonly plans?: PlanStore;
  readonly heat?: DensityHeatStore;
}

const hasFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

function useFileDrop() {
  const [count, setCount] = useState(0);
  const handlers = {
    onDragEnter: (event: DragEvent) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      setCount((n) => n + 1);
    },
    onDragLeave: (event: DragEvent) => {
      if (!hasFiles(event)) return;
      setCount((n) => Math.max(0, n - 1));
    },
    onDragOver: (event: DragEvent) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    },
    onDrop: (event: DragEvent) => {
      setCount(0);
      if (!hasFiles(event)) return;
      event.preventDefault();
      dispatchDroppedFiles(Array.from(event.dataTransfer.files));
    },
  };
  return { dropping: count > 0, handlers };
}

export function EditorCanvas({ core, editor, view = pageViewStore(), failures = calcFailureStore, plans, heat = densityHeatStore }: EditorCanvasProps) {
  const host = useRef<HTMLDivElement>(null);
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const tool = useStore(editor, (s) => s.activeTool);
  const viewport = useStore(view, (s) => s.viewport);
  const quarters = useStore(view, (s) => s.rotationQuarters);
  const dark = useStore(view, (s) => s.darkCanvas);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const pictureOn = useStore(view, (s) => s.stitchView && s.liveCalc);
  const picture = useShownPlan(plans, tabId, pictureOn);
  // Until the tab's plan is there the objects keep their shapes, so a
  // design never goes blank while its stitches are computed.
  const stitchView = picture !== null;
  const dim = useStore(view, (s) => s.dimObjects);
  const size = useCanvasSize(host, view, project.hoop);
  const touch = isTouchPrimary();
  const { dropping, handlers: dropHandlers } = useFileDrop();

  const boxes = useMemo(() => objectBoxes(core, project.objects), [core, project.objects]);
  const selected = useMemo(() => new Set(selection), [selection]);
  const frameIds = useMemo(() => selectedUnlockedIds(project, selection), [project, selection]);
  const frameBox = useMemo(() => boxOfIds(boxes, frameIds), [boxes, frameIds]);
  const overHoop = useMemo(() => overHoopIds(project, boxes), [project, boxes]);
  const marked = useMemo(() => directionMarkObjects(project.objects, selected), [project.objects, selected]);
  const colours = useMemo(() => new Map(project.palette.map((p) => [p.id, p.hex])), [project.palette]);

  const input = useCanvasInput({ core, editor, view, failures, host, size, boxes, frameBox });
  const { scalePreview } = input;
  const px = viewport.scale;
  const q = quarters % 4;
  const frameSize = size && q % 2 === 1 ? { width: size.height, height: size.width } : size;
  useFlashInView(heat, view, frameSize);
  const previewTransform = scalePreview
    ? `translate(${scalePreview.pivot.x} ${scalePreview.pivot.y}) scale(${scalePreview.sx} ${scalePreview.sy}) translate(${-scalePreview.pivot.x} ${-scalePreview.pivot.y})`
    : undefined;
  const shownFrame = frameBox && scalePreview ? scaledBox(frameBox, scalePreview) : frameBox;
  const hittable = tool === 'select' || tool === 'node' || tool === 'eyedropper';
  const hitWidth = (touch ? 24 : 10) / px;
  const classes = ['ss-canvas-wrap', dark && 'is-dark', dropping && 'is-dropping'].filter(Boolean).join(' ');

  // The objects a frame drag would scale sit in a group of their own from
  // the moment they are selected, so the drag only turns that group's
  // transform and its first move rebuilds nothing.
  const framed = new Set(frameIds);
  const objectLayer = (ids: 'rest' | 'framed') =>
    project.objects
      .filter((o) => o.visible && (ids === 'framed') === framed.has(o.id))
      .map((o) => (
        <ObjectView
          key={o.id}
          core={core}
          object={o}
          hex={colours.get(o.colorId) ?? NONE_HEX}
          emphasis={selected.has(o.id) ? Emphasis.Selected : Emphasis.Plain}
          px={px}
          stitchView={stitchView}
        />
      ));

  return (
    <div className="ss-editor">
      <div
        ref={host}
        className={classes}
        style={{ cursor: input.cursor }}
        onPointerDownCapture={input.onPointerDownCapture}
        onPointerDown={input.onBackgroundDown}
        onPointerMove={input.onPointerMove}
        onPointerUp={input.onPointerUp}
        onPointerCancel={input.onPointerCancel}
        onPointerLeave={input.onPointerLeave}
        onContextMenu={(event) => event.preventDefault()}
        {...dropHandlers}
      >
        {frameSize && (
          <div
            className="ss-canvas-frame"
            style={{
              width: frameSize.width,
              height: frameSize.height,
              transform: `translate(-50%, -50%) rotate(${-90 * q}deg)`,
            }}
          >
            <svg className="ss-surface" width={frameSize.width} height={frameSize.height}>
              <defs>
                <pattern id="ss-grid" width={10} height={10} patternUnits="userSpaceOnUse">
                  <path d="M 10 0 H 0 V 10" fill="none" className="ss-grid-line" strokeWidth={1 / px} />
                </pattern>
              </defs>
              <g transform={`translate(${viewport.tx} ${viewport.ty}) scale(${px})`}>
                <rect
                  className="ss-grid"
                  x={-viewport.tx / px}
                  y={-viewport.ty / px}
                  width={frameSize.width / px}
                  height={frameSize.height / px}
                  fill="url(#ss-grid)"
                />
                <rect
                  className="ss-hoop-fill"
                  x={-project.hoop.widthMm / 2}
                  y={-project.hoop.heightMm / 2}
                  width={project.hoop.widthMm}
                  height={project.hoop.heightMm}
                />
                <HoopOutline hoop={project.hoop} px={px} warn={overHoop.length > 0} />
              </g>
              {picture && (
                <foreignObject className="ss-stitch-picture" x={0} y={0} width={frameSize.width} height={frameSize.height}>
                  <StitchPictureLayer
                    project={project}
                    plan={picture}
                    tabId={tabId}
                    viewport={viewport}
                    width={frameSize.width}
                    height={frameSize.height}
                    colours={colours}
                    view={view}
                  />
                </foreignObject>
              )}
              <g transform={`translate(${viewport.tx} ${viewport.ty}) scale(${px})`}>
                <g className="ss-objects" opacity={dim ? 0.3 : 1}>
                  {objectLayer('rest')}
                  <g className="ss-framed" transform={previewTransform}>
                    {objectLayer('framed')}
                  </g>
                </g>
                {overHoop.map((id) => {
                  const b = boxes.get(id)!;
                  return (
                    <rect
                      key={id}
                      className="ss-over-hoop"
                      x={b.minX}
                      y={b.minY}
                      width={b.maxX - b.minX}
                      height={b.maxY - b.minY}
                      fill="none"
                      stroke="var(--danger)"
                      strokeWidth={1.2 / px}
                      strokeDasharray={`${5 / px} ${3 / px}`}
                    >
                      <title>{translate('editor.overHoop')}</title>
                    </rect>
                  );
                })}
                {hittable && (
                  <g className="ss-hits">
                    {project.objects
                      .filter((o) => o.visible && !o.locked)
                      .map((o) => (
                        <path
                          key={o.id}
                          className="ss-hit"
                          data-hit={o.id}
                          d={pathText(o.path)}
                          fill="none"
                          stroke="transparent"
                          strokeWidth={Math.max(hitWidth, ownWidth(o.params))}
                          strokeLinejoin="round"
                          strokeLinecap="round"
                          pointerEvents={o.path.subpaths.some((s) => s.closed) ? 'all' : 'stroke'}
                          style={{ cursor: tool === 'select' ? 'move' : tool === 'eyedropper' ? 'crosshair' : 'default' }}
                          onPointerDown={(event: ReactPointerEvent<SVGPathElement>) => input.onObjectDown(o.id, event)}
                        />
                      ))}
                  </g>
                )}
                {tool === 'select' && shownFrame && <SelectionFrame box={shownFrame} px={px} onHandle={input.onHandleDown} />}
                <g transform={previewTransform}>
                  <DirectionMarks objects={marked} px={px} touch={touch} />
                </g>
                <ToolOverlay tool={tool} gesture={input.gestureStore} px={px} />
                <ProblemPing heat={heat} px={px} />
              </g>
            </svg>
          </div>
        )}
        {dropping && (
          <div className="ss-drop-hint">
            <strong>{translate('drop.title')}</strong>
            <span>{translate('drop.types')}</span>
          </div>
        )}
        <CanvasButtons view={view} onFit={input.fitEverything} onRotate={input.rotateView} />
        {tool === 'select' && frameBox && (
          <div className="ss-tool-hint">{translate(touch ? 'editor.hint.scale.touch' : 'editor.hint.scale')}</div>
        )}
        <FailurePanel editor={editor} failures={failures} />
      </div>
    </div>
  );
}

const NONE_HEX = '#7d8494';
// Stands in for a missing plan store, so the hook order never changes.
const EMPTY_PLANS = createPlanStore();

function ownWidth(params: { mode: string; widthMm?: number; coverWidthMm?: number }): number {
  if (params.mode === 'satin') return params.widthMm ?? 0;
  if (params.mode === 'applique') return params.coverWidthMm ?? 0;
  return 0;
}

/**
 * The plan drawn in place of the shapes: the window's shown plan while it
 * belongs to the active tab, asked for while the picture is on.
 */
function useShownPlan(plans: PlanStore | undefined, tabId: string, on: boolean) {
  const shown = useStore(plans ?? EMPTY_PLANS, (s) => (s.planTabId === tabId ? s.plan : null));
  useEffect(() => {
    if (on) plans?.getState().arm();
  }, [plans, on]);
  return on && plans ? shown : null;
}

/** A new ping brings its point into view. */
function useFlashInView(heat: DensityHeatStore, view: ViewStore, size: { width: number; height: number } | null) {
  const flash = useStore(heat, (s) => s.flash);
  useEffect(() => {
    if (!flash || !size) return;
    const { viewport } = view.getState();
    const next = keepInView(viewport, size, flash);
    if (next !== viewport) view.getState().setViewport(next);
  }, [flash, size, view]);
}
