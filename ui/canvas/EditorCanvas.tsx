// The editor's drawing area: the static scene (the grid, the hoop, the
// pictures) under the interactive overlay (the design objects, the frames,
// the handles and the tool's picture), with the rulers, the view buttons,
// the tool's controls, file drop and the failure panel. It owns no document
// state: edits go through the editor store, view changes through the view
// store.
import { type DragEvent, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { ArrangementStrips } from '../editor/strips/arrangement-strips';
import type { EditorStore } from '../editor/store/editor-store';
import type { RedworkRequestStore } from '../editor/redwork-request';
import type { ViewStore } from '../editor/view-store';
import { translate } from '../messages/i18n';
import { isTouchPrimary } from '../host/platform';
import { CANVAS_BUTTON_COUNT, CanvasButtons } from './CanvasButtons';
import { CanvasOverlay } from './CanvasOverlay';
import { CanvasScene } from './CanvasScene';
import { CanvasContextBar } from './ContextBar';
import { FailurePanel } from './FailurePanel';
import { CanvasHints } from './CanvasHints';
import { PenHoverDot } from './PenHoverDot';
import { ToolButtons } from './ToolButtons';
import { ModifierBar } from './ModifierBar';
import type { CalcFailureStore } from '../preview/calc-failures';
import { boxOfIds, objectBoxes, overHoopIds, selectedUnlockedIds } from '../view/canvas-geometry';
import { useCanvasInput } from './use-canvas-input';
import { useCanvasMenu } from './use-canvas-menu';
import { useCanvasSize } from './use-canvas-size';
import { dispatchDroppedFiles } from '../documents/drop-files';
import { toolSpec } from '../tools';
import { DrawingModeButton, useSymmetryErrorToast } from './symmetry/DrawingModeButton';
import { RegionButtons, useJoinedRegion } from './symmetry/JoinedRegions';
import { useJoinedPreview } from './symmetry/JoinedPreviewLayer';
import { type PlanStore, createPlanStore } from '../preview/plan-store';
import type { DensityHeatStore, PositionComparisonStore } from '../preview/density-heat-store';
import { pagePlanFetch } from '../preview/page-plan-slots';
import { CanvasRuler } from './rulers/CanvasRuler';
import { canvasRulers } from './rulers/ruler-layout';
import { type ColourPickStore, registerColourPickCanvas } from '../controls/colour-picker/colour-pick';
import { useDensityHeat } from './DensityHeatLayer';
import { workerHeatSource } from '../preview/worker-roads';
import { keepInView } from '../view/view-transform';
import './editor-canvas.css';

export interface EditorCanvasProps {
  readonly core: Core;
  readonly editor: EditorStore;
  /** Where the menu's redwork entry asks for the dialog. */
  readonly redwork: RedworkRequestStore;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
  /** The window's shown plan: with the stitch view on, its stitches are drawn in place of the shapes. */
  readonly plans?: PlanStore;
  readonly heat: DensityHeatStore;
  readonly comparison: PositionComparisonStore;
  /** The pipette request a press on an object answers. */
  readonly colourPick: ColourPickStore;
  /** The arrangement strips, whose previews stand over the objects. */
  readonly strips?: ArrangementStrips;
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

export function EditorCanvas({ core, editor, redwork, view, failures, notify, plans, heat, comparison, colourPick, strips }: EditorCanvasProps) {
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
  const compensated = !!project.positionCompensation?.enabled;
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const heatSource = useMemo(() => workerHeatSource(core), [core]);
  const heatCells = useDensityHeat({ fetch: pagePlanFetch(core), source: heatSource, failures, heat, tab: tabId, project, liveCalc });
  const dim = useStore(view, (s) => s.dimObjects);
  const size = useCanvasSize(host, view, project.hoop);
  const touch = isTouchPrimary();
  const { dropping, handlers: dropHandlers } = useFileDrop();

  const boxes = useMemo(() => objectBoxes(core, project.objects), [core, project.objects]);
  const frameShown = useMemo(() => !!boxOfIds(boxes, selectedUnlockedIds(project, selection)), [boxes, project, selection]);
  const overHoop = useMemo(() => overHoopIds(project, boxes), [project, boxes]);
  const colours = useMemo(() => new Map(project.palette.map((p) => [p.id, p.hex])), [project.palette]);

  const symmetryDeps = useMemo(() => ({ core, editor, view }), [core, editor, view]);
  useSymmetryErrorToast(symmetryDeps, notify);
  const joinedRegion = useJoinedRegion(editor, view);
  const input = useCanvasInput({ core, editor, view, failures, colourPick, host, size, boxes, notify });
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
  const menu = useCanvasMenu({
    editor,
    redwork,
    view,
    notify,
    onZoom: input.zoomToSelection,
    cancelGesture: input.onPointerCancel,
    designPointAt: input.designPoint,
    toolOptions,
  });
  const q = quarters % 4;
  const frameSize = size && q % 2 === 1 ? { width: size.height, height: size.width } : size;
  useFlashInView(heat, view, frameSize);
  const rulers = size && canvasRulers(size, q);
  useEffect(() => registerColourPickCanvas(colourPick), [colourPick]);
  const Controls = toolSpec(tool)?.Controls;
  const classes = ['ss-canvas-wrap', dark && 'is-dark', dropping && 'is-dropping'].filter(Boolean).join(' ');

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
            <CanvasScene
              core={core}
              project={project}
              view={view}
              failures={failures}
              gesture={input.gestureStore}
              tabId={tabId}
              selection={selection}
              viewport={viewport}
              size={frameSize}
              colours={colours}
              overHoop={overHoop.length > 0}
              positionPicture={pictureOn && compensated}
              comparison={comparison}
              picture={compensated ? null : picture}
              heatCells={heatCells}
            />
            <CanvasOverlay
              core={core}
              editor={editor}
              view={view}
              heat={heat}
              colourPick={colourPick}
              input={input}
              tool={tool}
              project={project}
              selection={selection}
              viewport={viewport}
              size={frameSize}
              quarters={q}
              boxes={boxes}
              overHoop={overHoop}
              colours={colours}
              stitchView={stitchView}
              pictureOn={pictureOn}
              joinedRegion={joinedRegion}
              joinedPreview={joinedPreview}
              touch={touch}
              dark={dark}
              dim={dim}
              strips={strips}
            />
          </div>
        )}
        {dropping && (
          <div className="ss-drop-hint">
            <strong>{translate('drop.title')}</strong>
            <span>{translate('drop.types')}</span>
          </div>
        )}
        <CanvasButtons view={view} onFit={input.fitEverything} onRotate={input.rotateView} />
        {Controls && <Controls core={core} editor={editor} view={view} />}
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
        <CanvasHints core={core} editor={editor} view={view} colourPick={colourPick} frameShown={frameShown} touch={touch} />
        <FailurePanel editor={editor} failures={failures} />
        {menu.menu}
      </div>
    </div>
  );
}

// Stands in for a missing plan store, so the hook order never changes.
const EMPTY_PLANS = createPlanStore();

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
