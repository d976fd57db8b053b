// The editor's drawing area: the hoop, the grid, the design objects, the
// selection frame and the direction marks, with the view buttons, file drop
// and the failure panel. It owns no document state: edits go through the
// editor store, view changes through the view store.
import { type DragEvent, type ReactNode, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import { type ViewStore, pageViewStore } from '../editor/view-store';
import { translate } from '../messages/i18n';
import { isTouchPrimary } from '../host/platform';
import { BackgroundImageView, ImageFrame } from './BackgroundImageView';
import { CANVAS_BUTTON_COUNT, CanvasButtons } from './CanvasButtons';
import { CanvasContextBar } from './ContextBar';
import { DirectionMarks, directionMarkObjects } from './DirectionMarks';
import { FailurePanel } from './FailurePanel';
import { CanvasHints } from './CanvasHints';
import { PenHoverDot } from './PenHoverDot';
import { RadialPivotMarks } from './RadialPivotMarks';
import { IthIssueMarks } from './ith/IthIssueMarks';
import { ToolButtons } from './ToolButtons';
import { HoopLayoutView } from './HoopLayoutView';
import { IthOverlay, ithComputable } from './ith/IthOverlay';
import { contourSessionFor } from '../editor/strips/contour-session';
import { ContourPreview } from './ContourPreview';
import { ModifierBar } from './ModifierBar';
import { HoopOutline } from './HoopOutline';
import { DraftLayer, FramedPart, ObjectLayer } from './ObjectLayer';
import { HitLayer } from './HitLayer';
import { NONE_OUTLINE } from './ObjectView';
import { SelectionFrame, SelectionMoveArea } from './SelectionFrame';
import { type CalcFailureStore, calcFailureStore } from '../preview/calc-failures';
import { boxOfIds, objectBoxes, overHoopIds, selectedUnlockedIds } from './canvas-geometry';
import { useCanvasInput } from './use-canvas-input';
import { useCanvasMenu } from './use-canvas-menu';
import { useCanvasSize } from './use-canvas-size';
import { dispatchDroppedFiles } from '../documents/drop-files';
import { frameHandles, previewTransform, scaledBox } from './selection-frame';
import { toolSpec } from '../tools/registry';
import { ToolOverlay } from '../tools/ToolOverlay';
import { FillAngleHandles } from '../tools/fill-angle/FillAngleHandles';
import { ShapeGrips, useShapeGripsShown } from '../tools/select/ShapeGrips';
import { AxisOverlay } from './symmetry/AxisOverlay';
import { DrawingModeButton, useSymmetryErrorToast } from './symmetry/DrawingModeButton';
import { RegionButtons, RegionShade, useJoinedRegion } from './symmetry/JoinedRegions';
import { JoinedPreviewView, useJoinedPreview } from './symmetry/JoinedPreviewLayer';
import { type PlanStore, createPlanStore } from '../preview/plan-store';
import { type DensityHeatStore, densityHeatStore } from '../preview/density-heat-store';
import { StitchPictureLayer } from './StitchPictureLayer';
import { FreehandThreadLayer } from './FreehandThreadLayer';
import { FreehandControls } from '../tools/freehand/FreehandControls';
import { PositionPlanLayer } from './PositionPlanLayer';
import { pagePlanFetch } from '../preview/page-plan-slots';
import { positionComparisonStore } from '../preview/density-heat-store';
import { ProblemPing } from './ProblemPing';
import { GuideLayer } from './guides/GuideLayer';
import { CanvasRuler } from './rulers/CanvasRuler';
import { canvasRulers } from './rulers/ruler-layout';
import { colourPickStore, registerColourPickCanvas } from '../controls/colour-picker/colour-pick';
import { DensityHeatImage, useDensityHeat } from './DensityHeatLayer';
import { workerHeatSource } from '../preview/worker-roads';
import { keepInView } from '../view/view-transform';
import type { Box } from '../model/path';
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

export function EditorCanvas({ core, editor, view = pageViewStore(), failures = calcFailureStore, notify, plans, heat = densityHeatStore }: EditorCanvasProps) {
  const host = useRef<HTMLDivElement>(null);
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const tool = useStore(editor, (s) => s.activeTool);
  const imageSelected = useStore(editor, (s) => s.imageSelected);
  const viewport = useStore(view, (s) => s.viewport);
  const quarters = useStore(view, (s) => s.rotationQuarters);
  const dark = useStore(view, (s) => s.darkCanvas);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const pictureOn = useStore(view, (s) => s.stitchView && s.liveCalc);
  const picture = useShownPlan(plans, tabId, pictureOn);
  // Until the tab's plan is there the objects keep their shapes, so a
  // design never goes blank while its stitches are computed.
  const stitchView = picture !== null;
  const compensated = !!project.positionCompensation?.enabled;
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const heatSource = useMemo(() => workerHeatSource(core), [core]);
  const heatCells = useDensityHeat({ fetch: pagePlanFetch(core), source: heatSource, failures, heat, tab: tabId, project, liveCalc });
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

  const symmetryDeps = useMemo(() => ({ core, editor, view }), [core, editor, view]);
  useSymmetryErrorToast(symmetryDeps, notify);
  const joinedRegion = useJoinedRegion(editor, view);
  const input = useCanvasInput({ core, editor, view, failures, host, size, boxes, notify });
  const { machine } = input;
  const toolOptions = useCallback(() => {
    const spec = toolSpec(editor.getState().activeTool);
    return machine && spec?.menuOptions ? spec.menuOptions(machine) : {};
  }, [editor, machine]);
  // The toolbar's Edit menu and Delete read the same extras when they are used.
  useEffect(() => {
    view.getState().setSelectionMenuExtra(() => ({ onZoom: input.zoomToSelection, ...toolOptions() }));
    return () => view.getState().setSelectionMenuExtra(null);
  }, [input.zoomToSelection, toolOptions, view]);
  // The joined result of a draft source stands in for the objects it will replace.
  const joinedPreview = useJoinedPreview(editor, input.gestureStore, joinedRegion, pictureOn);
  const previewedSource = joinedPreview?.sourceId ?? null;
  const menu = useCanvasMenu({
    editor,
    view,
    notify,
    onZoom: input.zoomToSelection,
    cancelGesture: input.onPointerCancel,
    designPointAt: input.designPoint,
    toolOptions,
  });
  const transform = useStore(input.gestureStore, (s) => s.transform);
  const handles = useMemo(() => frameHandles(project.objects.filter((o) => frameIds.includes(o.id))), [project.objects, frameIds]);
  const px = viewport.scale;
  const q = quarters % 4;
  const frameSize = size && q % 2 === 1 ? { width: size.height, height: size.width } : size;
  useFlashInView(heat, view, frameSize);
  const rulers = size && canvasRulers(size, q);
  const objectsTransform = previewTransform(transform);
  // A scale preview resizes the frame; a move or turn carries it along whole.
  const scaledFrame =
    frameBox && transform?.kind === 'scale' ? scaledBox(frameBox, { sx: transform.sx, sy: transform.sy, pivot: transform.anchor }) : frameBox;
  // Shape grips sit on the outline; the frame stands off so its handles never cover them.
  const gripsShown = useShapeGripsShown(editor, view);
  const shownFrame = scaledFrame && gripsShown ? padBox(scaledFrame, (touch ? 36 : 20) / px) : scaledFrame;
  const frameTransform = transform?.kind === 'scale' ? undefined : objectsTransform;
  // The frame and its handles step aside while the view is panned.
  const showFrame = tool === 'select' && input.cursor !== 'grabbing';
  const copyOffset = transform?.kind === 'move' && transform.alt ? `translate(${transform.dx} ${transform.dy})` : null;
  // The armed path knife picks its blade among locked objects too.
  const knifePick = useStore(view, (s) => s.pendingKnifePath) && tool === 'knife';
  // A waiting colour pick takes colours from locked objects too.
  const colourPick = useStore(colourPickStore, (s) => s.pending !== null);
  useEffect(registerColourPickCanvas, []);
  const hittable = tool === 'select' || tool === 'node' || tool === 'eyedropper' || knifePick;
  const hitWidth = (touch ? 24 : 10) / px;
  const contourPath = useStore(contourSessionFor(editor), (s) => s.path);
  // With the select tool, the construction of selected in-the-hoop objects; not while they are transformed.
  const ithSelected =
    tool === 'select' && !transform
      ? project.objects.filter((o) => o.visible && selected.has(o.id) && o.params.mode === 'ith' && ithComputable(core, o.params))
      : [];
  const classes = ['ss-canvas-wrap', dark && 'is-dark', dropping && 'is-dropping'].filter(Boolean).join(' ');

  // The objects a frame drag would scale sit in a group of their own from
  // the moment they are selected, so the drag only turns that group's
  // transform and its first move rebuilds nothing.
  const framed = useMemo(() => new Set(frameIds), [frameIds]);
  const layer = { core, objects: project.objects, colours, selected, px, stitchView, gesture: input.gestureStore, hiddenSource: previewedSource };
  const objectLayer = (part: FramedPart) => <ObjectLayer {...layer} framed={framed} part={part} />;

  return (
    <div className="ss-editor">
      <div className="ss-ruler-corner" />
      <div className="ss-ruler-band ss-ruler-band-h">{rulers && <CanvasRuler ruler={rulers.h} view={view} />}</div>
      <div className="ss-ruler-band ss-ruler-band-v">{rulers && <CanvasRuler ruler={rulers.v} view={view} />}</div>
      <div
        ref={host}
        className={classes}
        style={{ cursor: input.cursor }}
        onPointerDownCapture={(event) => {
          menu.onPointerDownCapture(event);
          // A press taken before the tool (a navigating finger, a pick, a pan) starts no long press.
          if (input.onPointerDownCapture(event)) menu.cancelHold();
        }}
        onPointerDown={input.onBackgroundDown}
        onPointerMove={input.onPointerMove}
        onPointerUp={input.onPointerUp}
        onPointerCancel={input.onPointerCancel}
        onPointerLeave={input.onPointerLeave}
        onContextMenu={menu.onContextMenu}
        {...menu.holdHandlers}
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
                {project.image && <BackgroundImageView image={project.image} gesture={input.gestureStore} />}
                <HoopOutline hoop={project.hoop} px={px} warn={overHoop.length > 0} />
              </g>
              {pictureOn && compensated && (
                <PictureSurface size={frameSize}>
                  <PositionPlanLayer
                    core={core}
                    project={project}
                    tabId={tabId}
                    selection={selection}
                    viewport={viewport}
                    width={frameSize.width}
                    height={frameSize.height}
                    view={view}
                    failures={failures}
                    fetch={pagePlanFetch(core)}
                    comparison={positionComparisonStore}
                  />
                </PictureSurface>
              )}
              {picture && !compensated && (
                <PictureSurface size={frameSize}>
                  <StitchPictureLayer
                    project={project}
                    plan={picture}
                    tabId={tabId}
                    viewport={viewport}
                    width={frameSize.width}
                    height={frameSize.height}
                    colours={colours}
                    view={view}
                    slots={pagePlanFetch(core).slots}
                  />
                </PictureSurface>
              )}
              {heatCells && (
                // Over the picture, as the picture is: an HTML layer of its own.
                <foreignObject className="ss-density-heat-layer" x={0} y={0} width={frameSize.width} height={frameSize.height} pointerEvents="none">
                  <div style={{ position: 'relative', width: frameSize.width, height: frameSize.height, overflow: 'hidden' }}>
                    <DensityHeatImage cells={heatCells} viewport={viewport} />
                  </div>
                </foreignObject>
              )}
            </svg>
            {/* The web view paints a foreign object's canvas over whatever SVG follows it, so the
                objects, frames and overlays stand on a surface of their own above the pictures. */}
            <svg className="ss-surface ss-overlay-surface" width={frameSize.width} height={frameSize.height}>
              <g transform={`translate(${viewport.tx} ${viewport.ty}) scale(${px})`}>
                <g className="ss-objects" opacity={dim ? 0.3 : 1}>
                  {objectLayer(FramedPart.Rest)}
                  <g className="ss-framed" transform={objectsTransform}>
                    {objectLayer(FramedPart.Framed)}
                  </g>
                  {copyOffset && (
                    <g className="ss-copy-preview" transform={copyOffset} opacity={0.6}>
                      {objectLayer(FramedPart.Framed)}
                    </g>
                  )}
                  <DraftLayer {...layer} />
                </g>
                {joinedPreview && <JoinedPreviewView core={core} shown={joinedPreview} colours={colours} px={px} threads={pictureOn} />}
                {joinedRegion && frameSize && <RegionShade region={joinedRegion} viewport={viewport} frame={frameSize} dark={dark} />}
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
                {showFrame && shownFrame && (
                  <g transform={frameTransform ?? copyOffset ?? undefined}>
                    <SelectionMoveArea box={shownFrame} onHandle={input.onHandleDown} />
                  </g>
                )}
                {hittable && (
                  <HitLayer
                    objects={project.objects}
                    tool={tool}
                    hitWidth={hitWidth}
                    lockedToo={knifePick || colourPick}
                    crosshair={tool === 'eyedropper' || knifePick}
                    onObjectDown={input.onObjectDown}
                  />
                )}
                <AxisOverlay core={core} editor={editor} view={view} px={px} boxes={boxes} designPoint={input.designPoint} />
                <GuideLayer gesture={input.gestureStore} px={px} quarters={q} />
                {showFrame && shownFrame && (
                  <g transform={frameTransform ?? copyOffset ?? undefined}>
                    <SelectionFrame box={shownFrame} px={px} touch={touch} handles={handles} onHandle={input.onHandleDown} />
                  </g>
                )}
                {tool === 'select' && (
                  <HoopLayoutView core={core} project={project} view={view} gesture={input.gestureStore} px={px} onHandle={input.onHandleDown} />
                )}
                {tool === 'select' && imageSelected && project.image?.visible && (
                  <ImageFrame image={project.image} gesture={input.gestureStore} px={px} touch={touch} onHandle={input.onHandleDown} />
                )}
                <g transform={objectsTransform}>
                  <DirectionMarks objects={marked} px={px} touch={touch} />
                  {contourPath && <ContourPreview path={contourPath} px={px} />}
                  {ithSelected.map((o) => (
                    <IthOverlay
                      key={o.id}
                      core={core}
                      object={o}
                      objects={project.objects}
                      hex={colours.get(o.colorId) ?? NONE_OUTLINE}
                      px={px}
                      touch={touch}
                      handles
                      gesture={input.gestureStore}
                      onHandle={input.onHandleDown}
                    />
                  ))}
                </g>
                <ToolOverlay tool={tool} gesture={input.gestureStore} px={px} />
                <FillAngleHandles editor={editor} px={px} touch={touch} />
                <ProblemPing heat={heat} px={px} />
                <IthIssueMarks core={core} editor={editor} px={px} />
                <RadialPivotMarks editor={editor} px={px} dark={dark} />
              </g>
            </svg>
            <FreehandThreadLayer
              editor={editor}
              view={view}
              gesture={input.gestureStore}
              viewport={viewport}
              width={frameSize.width}
              height={frameSize.height}
            />
            {showFrame && !transform && (
              <ShapeGrips
                core={core}
                editor={editor}
                view={view}
                gesture={input.gestureStore}
                size={frameSize}
                viewport={viewport}
                touch={touch}
                onHandle={input.onHandleDown}
              />
            )}
          </div>
        )}
        {dropping && (
          <div className="ss-drop-hint">
            <strong>{translate('drop.title')}</strong>
            <span>{translate('drop.types')}</span>
          </div>
        )}
        <CanvasButtons view={view} onFit={input.fitEverything} onRotate={input.rotateView} />
        {tool === 'freehand' && <FreehandControls core={core} editor={editor} view={view} />}
        {touch && <ModifierBar modifiers={input.modifiers} />}
        {touch && (
          <CanvasContextBar
            tool={tool}
            machine={machine}
            editor={editor}
            gesture={input.gestureStore}
            view={view}
            cancelGesture={input.onPointerCancel}
            frame={host.current}
          />
        )}
        {joinedRegion && size && (
          <RegionButtons region={joinedRegion} view={view} hoop={project.hoop} size={size} viewport={viewport} quarters={q} />
        )}
        <DrawingModeButton deps={symmetryDeps} top={8 + 32 * CANVAS_BUTTON_COUNT} />
        <ToolButtons editor={editor} view={view} touch={touch} />
        <PenHoverDot host={host} />
        <CanvasHints core={core} editor={editor} view={view} frameShown={!!frameBox} touch={touch} />
        <FailurePanel editor={editor} failures={failures} />
        {menu.menu}
      </div>
    </div>
  );
}

/** The frame-sized slot in the SVG where a stitch picture's canvas stands. */
function PictureSurface({ size, children }: { size: { width: number; height: number }; children: ReactNode }) {
  return (
    <foreignObject className="ss-stitch-picture" x={0} y={0} width={size.width} height={size.height}>
      {children}
    </foreignObject>
  );
}

// Stands in for a missing plan store, so the hook order never changes.
const EMPTY_PLANS = createPlanStore();

function padBox(box: Box, by: number): Box {
  return { minX: box.minX - by, minY: box.minY - by, maxX: box.maxX + by, maxY: box.maxY + by };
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
