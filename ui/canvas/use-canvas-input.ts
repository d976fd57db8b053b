// Input of the canvas before and around the tools: panning (middle button,
// Space or the pan tool), wheel zoom about the pointer, clicking objects to
// select them, the selection frame's scale gesture, the view keys (0, F),
// arrow nudges and Delete. Pointer moves and wheel steps are handled once
// per animation frame; one scale drag is one commit.
import { type PointerEvent as ReactPointerEvent, type RefObject, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import type { Box, Point } from '../model/path';
import { useStore } from 'zustand';
import type { CalcFailureStore } from './calc-failures';
import { arrowNudge, canvasKeysAllowed, createMoveQueue } from './canvas-input';
import { boxOfIds, selectedUnlockedIds } from './canvas-geometry';
import { routeDeleteKey } from './delete-key';
import { Aspect, type FrameHandle, type FrameScale, Pivot, frameScale } from './selection-frame';
import {
  type CanvasSize,
  designFit,
  elementToDrawing,
  hoopFit,
  keepInView,
  panBy,
  selectionFit,
  turnedCounterClockwise,
} from './view-transform';
import { createWheelZoom } from './wheel-zoom';
import { createGestureStore } from '../tools/gesture-store';
import { toolSpec } from '../tools/registry';
import type { StateNode, ToolPointerInfo } from '../tools/state-node';
import type { ToolContext } from '../tools/tool-context';
import '../tools/index';

type Gesture =
  | { readonly kind: 'pan'; readonly pointerId: number; readonly start: Point; readonly tx0: number; readonly ty0: number }
  | { readonly kind: 'scale'; readonly pointerId: number; readonly handle: FrameHandle; readonly box: Box };

interface Pointerish {
  readonly clientX: number;
  readonly clientY: number;
  readonly pointerId: number;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
  readonly ctrlKey: boolean;
  readonly pointerType: string;
  readonly pressure: number;
}

export interface CanvasInputSetup {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly host: RefObject<HTMLDivElement | null>;
  readonly size: CanvasSize | null;
  readonly boxes: ReadonlyMap<string, Box>;
  readonly frameBox: Box | null;
}

function capture(event: ReactPointerEvent<Element>) {
  try {
    (event.currentTarget as Element).setPointerCapture(event.pointerId);
  } catch {
    // A pointer that cannot be captured still drives the gesture while over the canvas.
  }
}

export function useCanvasInput({ core, editor, view, failures, host, size, boxes, frameBox }: CanvasInputSetup) {
  const gesture = useRef<Gesture | null>(null);
  const gestureStore = useMemo(() => createGestureStore(), []);
  const [scalePreview, setScalePreview] = useState<FrameScale | null>(null);
  const preview = useRef<FrameScale | null>(null);
  const [panning, setPanning] = useState(false);
  const [spaceHeld, setSpaceHeld] = useState(false);
  const latest = useRef({ size, boxes, frameBox });
  latest.current = { size, boxes, frameBox };

  /** Client coordinates to the unturned drawing area's pixels. */
  const drawingPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const element = host.current;
      const current = latest.current.size;
      if (!element || !current) return null;
      const rect = element.getBoundingClientRect();
      return elementToDrawing({ x: clientX - rect.left, y: clientY - rect.top }, current, view.getState().rotationQuarters);
    },
    [host, view],
  );
  const designPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const p = drawingPoint(clientX, clientY);
      if (!p) return null;
      const { scale, tx, ty } = view.getState().viewport;
      return { x: (p.x - tx) / scale, y: (p.y - ty) / scale };
    },
    [drawingPoint, view],
  );

  // The active tool's state machine, made anew when the tool changes; the
  // pointer that pressed it owns the gesture until it lifts.
  const activeTool = useStore(editor, (s) => s.activeTool);
  const toolContext = useMemo<ToolContext>(
    () => ({
      core,
      editor,
      view,
      gesture: gestureStore,
      boxes: () => latest.current.boxes,
      mmPerPixel: () => 1 / view.getState().viewport.scale,
    }),
    [core, editor, gestureStore, view],
  );
  const machine = useMemo<StateNode | null>(() => {
    const spec = toolSpec(activeTool);
    if (!spec) return null;
    const made = spec.create(toolContext);
    made.enter();
    return made;
  }, [activeTool, toolContext]);
  useEffect(
    () => () => {
      machine?.cancel();
      machine?.exit();
      gestureStore.getState().clear();
    },
    [gestureStore, machine],
  );
  const toolPointer = useRef<number | null>(null);
  const toolInfo = useCallback(
    (event: Pointerish, objectId: string | null = null): ToolPointerInfo | null => {
      const canvasPoint = drawingPoint(event.clientX, event.clientY);
      const point = designPoint(event.clientX, event.clientY);
      if (!canvasPoint || !point) return null;
      const { shiftKey, altKey, ctrlKey, pointerType, pressure } = event;
      return { point, canvasPoint, shiftKey, altKey, ctrlKey, pointerType, pressure, objectId };
    },
    [designPoint, drawingPoint],
  );
  const pressTool = useCallback(
    (event: ReactPointerEvent<Element>, objectId: string | null) => {
      const info = machine && toolInfo(pointerish(event), objectId);
      if (!machine || !info) return false;
      toolPointer.current = event.pointerId;
      capture(event);
      machine.pointerDown(info);
      return true;
    },
    [machine, toolInfo],
  );

  const clearGesture = useCallback(() => {
    gesture.current = null;
    preview.current = null;
    setScalePreview(null);
    setPanning(false);
  }, []);

  const handleMove = useCallback(
    (event: Pointerish) => {
      const mm = designPoint(event.clientX, event.clientY);
      const g = gesture.current;
      if (mm && (!g || g.kind !== 'pan')) view.getState().setCursor(mm);
      if (!g && machine && (toolPointer.current === null || toolPointer.current === event.pointerId)) {
        const info = toolInfo(event);
        if (info) machine.pointerMove(info);
        return;
      }
      if (!g || g.pointerId !== event.pointerId) return;
      if (g.kind === 'pan') {
        const p = drawingPoint(event.clientX, event.clientY);
        if (!p) return;
        const state = view.getState();
        state.setViewport(panBy({ ...state.viewport, tx: g.tx0, ty: g.ty0 }, p.x - g.start.x, p.y - g.start.y), true);
      } else if (mm) {
        // Corners keep the aspect ratio unless Shift frees it; Alt scales about the centre.
        const next = frameScale(g.box, g.handle, mm, event.shiftKey ? Aspect.Free : Aspect.Kept, event.altKey ? Pivot.Centre : Pivot.OppositeHandle);
        preview.current = next;
        setScalePreview(next);
      }
    },
    [designPoint, drawingPoint, machine, toolInfo, view],
  );
  const moves = useMemo(() => createMoveQueue<Pointerish>(handleMove), [handleMove]);
  useEffect(() => () => moves.drop(), [moves]);

  const startPan = useCallback(
    (event: ReactPointerEvent<Element>) => {
      const p = drawingPoint(event.clientX, event.clientY);
      if (!p) return;
      const { tx, ty } = view.getState().viewport;
      gesture.current = { kind: 'pan', pointerId: event.pointerId, start: p, tx0: tx, ty0: ty };
      setPanning(true);
      capture(event);
    },
    [drawingPoint, view],
  );

  const onPointerDownCapture = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      const tool = editor.getState().activeTool;
      const panPress = event.button === 1 || (event.button === 0 && (spaceHeld || tool === 'pan'));
      if (!panPress) return;
      event.preventDefault();
      event.stopPropagation();
      startPan(event);
    },
    [editor, spaceHeld, startPan],
  );

  // A primary press on empty canvas with the select tool clears the selection.
  const onBackgroundDown = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      if (event.button !== 0 || gesture.current) return;
      if ((event.target as Element).closest('button, .ss-failure-panel')) return;
      if (pressTool(event, null)) return;
      const state = editor.getState();
      if (state.activeTool === 'select' && state.selection.length > 0) state.setSelection([]);
    },
    [editor, pressTool],
  );

  const onObjectDown = useCallback(
    (id: string, event: ReactPointerEvent<Element>) => {
      if (event.button !== 0 || spaceHeld) return;
      event.stopPropagation();
      const state = editor.getState();
      const object = state.project.objects.find((o) => o.id === id);
      if (!object || object.locked) return;
      if (pressTool(event, id)) return;
      if (state.activeTool !== 'select') return;
      if (event.shiftKey) {
        const has = state.selection.includes(id);
        state.setSelection(has ? state.selection.filter((s) => s !== id) : [...state.selection, id]);
      } else if (!state.selection.includes(id)) {
        state.setSelection([id]);
      }
    },
    [editor, pressTool, spaceHeld],
  );

  const onHandleDown = useCallback(
    (handle: FrameHandle, event: ReactPointerEvent<Element>) => {
      const box = latest.current.frameBox;
      if (event.button !== 0 || spaceHeld || !box) return;
      event.stopPropagation();
      gesture.current = { kind: 'scale', pointerId: event.pointerId, handle, box };
      capture(event);
    },
    [spaceHeld],
  );

  const onPointerMove = useCallback((event: ReactPointerEvent<HTMLDivElement>) => moves.push(pointerish(event)), [moves]);

  const onPointerUp = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      moves.flush();
      if (machine && toolPointer.current === event.pointerId) {
        toolPointer.current = null;
        const info = toolInfo(pointerish(event));
        if (info) machine.pointerUp(info);
        return;
      }
      const g = gesture.current;
      if (!g || g.pointerId !== event.pointerId) return;
      const scale = preview.current;
      clearGesture();
      if (g.kind === 'scale' && scale) editor.getState().scaleSelection(scale.sx, scale.sy, scale.pivot);
    },
    [clearGesture, editor, machine, moves, toolInfo],
  );

  const cancelTool = useCallback(() => {
    toolPointer.current = null;
    machine?.cancel();
    gestureStore.getState().clear();
  }, [gestureStore, machine]);

  const onPointerCancel = useCallback(() => {
    moves.drop();
    clearGesture();
    cancelTool();
  }, [cancelTool, clearGesture, moves]);

  const onPointerLeave = useCallback(() => {
    if (!gesture.current) view.getState().setCursor(null);
  }, [view]);

  const fitEverything = useCallback(() => {
    const current = latest.current.size;
    if (!current) return;
    const state = view.getState();
    const { project } = editor.getState();
    const all = boxOfIds(latest.current.boxes, project.objects.map((o) => o.id));
    state.takeFit(designFit(current, project.hoop, state.rotationQuarters, null, all));
  }, [editor, view]);

  const zoomToSelection = useCallback(() => {
    const current = latest.current.size;
    const { project, selection } = editor.getState();
    const box = boxOfIds(latest.current.boxes, selectedUnlockedIds(project, selection));
    if (!current || !box) return;
    const state = view.getState();
    state.setViewport(selectionFit(current, state.rotationQuarters, state.fitScale, box), true);
  }, [editor, view]);

  const rotateView = useCallback(() => {
    const current = latest.current.size;
    const state = view.getState();
    const quarters = turnedCounterClockwise(state.rotationQuarters);
    state.setRotationQuarters(quarters);
    if (!current) return;
    const fit = hoopFit(current, editor.getState().project.hoop, quarters);
    state.applyFit(fit, fit.scale);
  }, [editor, view]);

  useEffect(() => {
    const element = host.current;
    if (!element) return;
    const zoom = createWheelZoom(view);
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const p = drawingPoint(event.clientX, event.clientY);
      if (p) zoom.wheel(event.deltaY, p);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      element.removeEventListener('wheel', onWheel);
      zoom.dispose();
    };
  }, [drawingPoint, host, view]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!canvasKeysAllowed(event.target)) return;
      const state = editor.getState();
      if (event.key === ' ') {
        event.preventDefault();
        setSpaceHeld(true);
        return;
      }
      if (event.key === 'Escape' && machine) {
        cancelTool();
        return;
      }
      const plain = !event.ctrlKey && !event.metaKey && !event.altKey && !event.repeat;
      if (plain && event.key === '0') return fitEverything();
      if (plain && (event.key === 'f' || event.key === 'F')) return zoomToSelection();
      if (event.key === 'Delete' || event.key === 'Backspace') {
        if (routeDeleteKey(editor, view)) event.preventDefault();
        return;
      }
      if (state.activeTool !== 'select' || selectedUnlockedIds(state.project, state.selection).length === 0) return;
      const nudge = arrowNudge(event.key, event.shiftKey, event.altKey);
      if (nudge) {
        event.preventDefault();
        state.translateSelection(nudge.x, nudge.y);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === ' ') setSpaceHeld(false);
    };
    const onBlur = () => setSpaceHeld(false);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      window.removeEventListener('blur', onBlur);
    };
  }, [cancelTool, editor, fitEverything, machine, view, zoomToSelection]);

  // A tab change drops what a gesture held, carries the view's turn to the
  // new tab and fits its hoop; a fit request of the store fits everything.
  const tabId = useStore(editor, (s) => s.activeTabId);
  const previousTab = useRef(tabId);
  useEffect(() => {
    const from = previousTab.current;
    if (from === tabId) return;
    previousTab.current = tabId;
    moves.drop();
    clearGesture();
    cancelTool();
    const state = view.getState();
    state.carryRotationToTab(from, tabId);
    const current = latest.current.size;
    if (!current) return;
    const fit = hoopFit(current, editor.getState().project.hoop, view.getState().rotationQuarters);
    state.applyFit(fit, fit.scale);
  }, [cancelTool, clearGesture, editor, moves, tabId, view]);
  const fitRequest = useStore(editor, (s) => s.fitRequest);
  const seenFitRequest = useRef(fitRequest);
  useEffect(() => {
    if (seenFitRequest.current === fitRequest) return;
    seenFitRequest.current = fitRequest;
    fitEverything();
  }, [fitEverything, fitRequest]);

  // "Select object" in the failure panel asks for the object to be brought into view.
  const reveal = useStore(failures, (s) => s.reveal);
  useEffect(() => {
    const current = latest.current.size;
    const box = reveal ? latest.current.boxes.get(reveal.objectId) : undefined;
    if (!reveal || !current || !box || reveal.tabId !== editor.getState().activeTabId) return;
    const state = view.getState();
    const centre = { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 };
    const turned = state.rotationQuarters % 2 === 1 ? { width: current.height, height: current.width } : current;
    state.setViewport(keepInView(state.viewport, turned, centre), true);
  }, [editor, reveal, view]);

  const tool = activeTool;
  const cursor = panning ? 'grabbing' : spaceHeld || tool === 'pan' ? 'grab' : CROSSHAIR_TOOLS.has(tool) ? 'crosshair' : 'default';

  return {
    gestureStore,
    designPoint,
    scalePreview,
    cursor,
    onPointerDownCapture,
    onBackgroundDown,
    onObjectDown,
    onHandleDown,
    onPointerMove,
    onPointerUp,
    onPointerCancel,
    onPointerLeave,
    fitEverything,
    zoomToSelection,
    rotateView,
  };
}

const CROSSHAIR_TOOLS = new Set(['pen', 'line', 'rect', 'ellipse', 'knife', 'measure', 'fillAngle', 'eyedropper']);

function pointerish(event: ReactPointerEvent<Element>): Pointerish {
  const { clientX, clientY, pointerId, shiftKey, altKey, ctrlKey, pointerType, pressure } = event;
  return { clientX, clientY, pointerId, shiftKey, altKey, ctrlKey, pointerType, pressure };
}
