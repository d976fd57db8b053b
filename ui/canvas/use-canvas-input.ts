// Input of the canvas before and around the tools: panning (middle button,
// Space or the pan tool), wheel zoom about the pointer, the view keys (0, F),
// arrow nudges and Delete; presses on the canvas, its objects and the
// selection frame's handles go to the active tool. Fingers pan and pinch
// the view unless a single one works the tool, and two- and three-finger
// taps undo and redo. Pointer moves and wheel steps are handled once per
// animation frame; fingers steering the view move it at once.
import { type PointerEvent as ReactPointerEvent, type RefObject, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import type { Box, Point } from '../model/path';
import { useStore } from 'zustand';
import type { CalcFailureStore } from '../preview/calc-failures';
import { arrowNudge, canvasKeysAllowed, createMoveQueue } from './canvas-input';
import { boxOfIds, selectedUnlockedIds } from './canvas-geometry';
import { publishCanvasBusy } from './canvas-busy';
import { anyPickPending, pendingPicks } from './canvas-hints';
import { routeDeleteKey } from './delete-key';
import {
  type CanvasSize,
  designFit,
  elementToDrawing,
  hoopFit,
  keepInView,
  panBy,
  pinchStep,
  selectionFit,
  turnedCounterClockwise,
} from '../view/view-transform';
import { createTouchModifiers } from './touch-modifiers';
import { TouchFingers, type ViewStep, classifyFinger } from './touch-gestures';
import { createWheelZoom } from './wheel-zoom';
import { createGestureStore } from '../tools/gesture-store';
import { toolSpec } from '../tools/registry';
import type { StateNode, ToolPointerInfo } from '../tools/state-node';
import type { ToolContext } from '../tools/tool-context';
import '../tools/index';
import { answerRadialPick, radialPickLapsed } from '../tools/select/picks';
import { storeSettings } from '../editor/store/editor-env';
import { takeColourPickPress } from '../controls/colour-picker/colour-pick';

type Gesture = { readonly kind: 'pan'; readonly pointerId: number; readonly start: Point; readonly tx0: number; readonly ty0: number };

interface Pointerish {
  readonly clientX: number;
  readonly clientY: number;
  readonly pointerId: number;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
  readonly ctrlKey: boolean;
  readonly pointerType: string;
  readonly pressure: number;
  readonly buttons?: number;
}

export interface CanvasInputSetup {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly host: RefObject<HTMLDivElement | null>;
  readonly size: CanvasSize | null;
  readonly boxes: ReadonlyMap<string, Box>;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
}

function capture(event: ReactPointerEvent<Element>) {
  try {
    (event.currentTarget as Element).setPointerCapture(event.pointerId);
  } catch {
    // A pointer that cannot be captured still drives the gesture while over the canvas.
  }
}

export function useCanvasInput({ core, editor, view, failures, host, size, boxes, notify }: CanvasInputSetup) {
  const gesture = useRef<Gesture | null>(null);
  const gestureStore = useMemo(() => createGestureStore(), []);
  useEffect(() => publishCanvasBusy(gestureStore, view), [gestureStore, view]);
  const modifiers = useMemo(() => createTouchModifiers(), []);
  const [panning, setPanning] = useState(false);
  const [spaceHeld, setSpaceHeld] = useState(false);
  const latest = useRef({ size, boxes });
  latest.current = { size, boxes };

  /** Client coordinates to the canvas element's pixels. */
  const elementPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const rect = host.current?.getBoundingClientRect();
      return rect ? { x: clientX - rect.left, y: clientY - rect.top } : null;
    },
    [host],
  );
  /** Client coordinates to the unturned drawing area's pixels. */
  const drawingPoint = useCallback(
    (clientX: number, clientY: number): Point | null => {
      const p = elementPoint(clientX, clientY);
      const current = latest.current.size;
      return p && current ? elementToDrawing(p, current, view.getState().rotationQuarters) : null;
    },
    [elementPoint, view],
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
      settings: storeSettings,
      boxes: () => latest.current.boxes,
      mmPerPixel: () => 1 / view.getState().viewport.scale,
      notify,
    }),
    [core, editor, gestureStore, notify, view],
  );
  // The old machine is cancelled and its picture cleared before the new one
  // is made, so a tool that shows something from the start keeps it.
  const [machine, setMachine] = useState<StateNode | null>(null);
  useEffect(() => {
    const spec = toolSpec(activeTool);
    const made = spec ? spec.create(toolContext) : null;
    made?.enter();
    setMachine(made);
    return () => {
      made?.cancel();
      made?.exit();
      gestureStore.getState().clear();
    };
  }, [activeTool, gestureStore, toolContext]);
  const toolPointer = useRef<number | null>(null);
  const toolInfo = useCallback(
    (event: Pointerish, objectId: string | null = null, handle: string | null = null): ToolPointerInfo | null => {
      const canvasPoint = drawingPoint(event.clientX, event.clientY);
      const point = designPoint(event.clientX, event.clientY);
      if (!canvasPoint || !point) return null;
      const { ctrlKey, pointerType, pressure, buttons } = event;
      // The latched buttons stand in for the keys, so tools read only these two flags.
      const shiftKey = modifiers.getState().shiftOn(event);
      const altKey = modifiers.getState().altOn(event);
      return { point, canvasPoint, shiftKey, altKey, ctrlKey, pointerType, pressure, objectId, handle, ...(buttons === undefined ? {} : { buttons }) };
    },
    [designPoint, drawingPoint, modifiers],
  );
  const pressTool = useCallback(
    (event: ReactPointerEvent<Element>, objectId: string | null, handle: string | null = null) => {
      const info = machine && toolInfo(pointerish(event), objectId, handle);
      if (!machine || !info) return false;
      toolPointer.current = event.pointerId;
      capture(event);
      machine.pointerDown(info);
      return true;
    },
    [machine, toolInfo],
  );

  // The picture goes first: a tool whose cancel only takes back the last
  // press (the pen's path) shows what it keeps.
  const cancelTool = useCallback(() => {
    toolPointer.current = null;
    gestureStore.getState().clear();
    machine?.cancel();
    modifiers.getState().discardUsed();
  }, [gestureStore, machine, modifiers]);

  const clearGesture = useCallback(() => {
    gesture.current = null;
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
      const p = drawingPoint(event.clientX, event.clientY);
      if (!p) return;
      const state = view.getState();
      state.setViewport(panBy({ ...state.viewport, tx: g.tx0, ty: g.ty0 }, p.x - g.start.x, p.y - g.start.y), true);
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

  // Every finger on the canvas is recorded; those that do not work the tool
  // steer the view and never reach it.
  const fingers = useMemo(() => new TouchFingers(), []);
  const steer = useCallback(
    (step: ViewStep) => {
      const current = latest.current.size;
      if (!current) return;
      const state = view.getState();
      const q = state.rotationQuarters;
      if (step.kind === 'pinch') return state.setViewport(pinchStep(state.viewport, state.fitScale, current, q, step.before, step.after), true);
      const from = elementToDrawing(step.from, current, q);
      const to = elementToDrawing(step.to, current, q);
      state.setViewport(panBy(state.viewport, to.x - from.x, to.y - from.y), true);
    },
    [view],
  );
  /** Records a finger's press; true when the finger steers the view or only rests, so the press goes no further. */
  const pressFinger = useCallback(
    (event: ReactPointerEvent<Element>): boolean => {
      const at = elementPoint(event.clientX, event.clientY);
      if (!at) return false;
      const toolFinger = toolPointer.current !== null && fingers.has(toolPointer.current);
      // Fingers whose lift the canvas never saw would otherwise hold the session open.
      if (!fingers.navigating && !toolFinger) fingers.clear();
      fingers.down(event.pointerId, at, event.timeStamp);
      const otherInput = gesture.current !== null || (toolPointer.current !== null && !toolFinger);
      const role = classifyFinger({ otherInput, fingers: fingers.count, mode: view.getState().fingerDraws ? 'draws' : 'pans' });
      if (role === 'tool') return false;
      event.preventDefault();
      event.stopPropagation();
      if (role === 'modifier') return true;
      if (toolFinger) cancelTool();
      fingers.navigate(event.pointerId);
      capture(event);
      return true;
    },
    [cancelTool, elementPoint, fingers, view],
  );

  /** Routes a press before any object sees it; true when the press was taken here. */
  const onPointerDownCapture = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>): boolean => {
      // A waiting colour pick takes every press: one on an object answers it, the rest do nothing.
      if (takeColourPickPress(event.target, event.button)) {
        event.preventDefault();
        event.stopPropagation();
        return true;
      }
      const onControl = (event.target as Element).closest('button, input, select, .ss-failure-panel') !== null;
      if (event.pointerType === 'touch' && !onControl && pressFinger(event)) return true;
      const tool = editor.getState().activeTool;
      // A pending radial pivot takes the primary press wherever it lands, before any tool.
      const at = event.button === 0 && !spaceHeld ? designPoint(event.clientX, event.clientY) : null;
      if (at && answerRadialPick(toolContext, at)) {
        event.preventDefault();
        event.stopPropagation();
        return true;
      }
      const panPress = event.button === 1 || (event.button === 0 && (spaceHeld || tool === 'pan'));
      if (!panPress) return false;
      event.preventDefault();
      event.stopPropagation();
      startPan(event);
      return true;
    },
    [designPoint, editor, pressFinger, spaceHeld, startPan, toolContext],
  );

  const onBackgroundDown = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      if (event.button !== 0 || gesture.current) return;
      if ((event.target as Element).closest('button, .ss-failure-panel')) return;
      pressTool(event, null);
    },
    [pressTool],
  );

  const onObjectDown = useCallback(
    (id: string, event: ReactPointerEvent<Element>) => {
      if (event.button !== 0 || spaceHeld) return;
      event.stopPropagation();
      const state = editor.getState();
      const object = state.project.objects.find((o) => o.id === id);
      const knifePick = state.activeTool === 'knife' && view.getState().pendingKnifePath;
      if (!object || (object.locked && !knifePick)) return;
      pressTool(event, id);
    },
    [editor, pressTool, spaceHeld, view],
  );

  // The selection frame's handles: 'nw' … 'w', 'rotate' and the 'move' area.
  const onHandleDown = useCallback(
    (handle: string, event: ReactPointerEvent<Element>) => {
      if (event.button !== 0 || spaceHeld) return;
      event.stopPropagation();
      pressTool(event, null, handle);
    },
    [pressTool, spaceHeld],
  );

  // A freehand stroke keeps every sample of a fast drag, not one a frame.
  const everySample = toolSpec(activeTool)?.everySample === true;
  const onPointerMove = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      if (event.pointerType === 'touch' && fingers.has(event.pointerId)) {
        const at = elementPoint(event.clientX, event.clientY);
        const step = at && fingers.move(event.pointerId, at);
        if (toolPointer.current !== event.pointerId) return step ? steer(step) : undefined;
      }
      if (everySample && machine && toolPointer.current === event.pointerId) {
        // A view without coalesced samples (or a made-up event) hands over each move as it comes.
        const coalesced = event.nativeEvent.getCoalescedEvents?.() ?? [];
        for (const sample of coalesced.length > 0 ? coalesced : [event.nativeEvent]) {
          const info = toolInfo({ ...pointerish(event), clientX: sample.clientX, clientY: sample.clientY, pressure: sample.pressure });
          if (info) machine.pointerMove(info);
        }
      }
      moves.push(pointerish(event));
    },
    [elementPoint, everySample, fingers, machine, moves, steer, toolInfo],
  );

  const onPointerUp = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      const tap = event.pointerType === 'touch' ? fingers.up(event.pointerId, event.timeStamp) : null;
      if (tap === 'undo') editor.getState().routeUndo();
      if (tap === 'redo') editor.getState().routeRedo();
      moves.flush();
      if (machine && toolPointer.current === event.pointerId) {
        toolPointer.current = null;
        const info = toolInfo(pointerish(event));
        if (info) machine.pointerUp(info);
        modifiers.getState().releaseUsed();
        return;
      }
      const g = gesture.current;
      if (g && g.pointerId === event.pointerId) clearGesture();
    },
    [clearGesture, editor, fingers, machine, modifiers, moves, toolInfo],
  );

  const onPointerCancel = useCallback(() => {
    moves.drop();
    clearGesture();
    cancelTool();
    fingers.clear();
  }, [cancelTool, clearGesture, fingers, moves]);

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
      if (event.key === 'Escape' && anyPickPending(pendingPicks(view.getState()))) {
        // Choosing no radial pivot drops every waiting pick with it.
        view.getState().setPendingRadialPick(null);
        return;
      }
      if (event.key === 'Escape' && machine) {
        cancelTool();
        return;
      }
      if (event.key === 'Enter' && machine) {
        machine.complete();
        return;
      }
      const plain = !event.ctrlKey && !event.metaKey && !event.altKey && !event.repeat;
      if (plain && event.key === '0') return fitEverything();
      if (plain && (event.key === 'f' || event.key === 'F')) return zoomToSelection();
      const deleteKey = event.key === 'Delete' || event.key === 'Backspace';
      if (deleteKey && routeDeleteKey(editor, view)) {
        event.preventDefault();
        return;
      }
      // What the tool does with a key (the node tool's Delete and B) comes after the axis.
      const bare = !event.ctrlKey && !event.metaKey && !event.altKey;
      if (bare && machine && toolSpec(state.activeTool)?.onKey?.(machine, event.key)) {
        event.preventDefault();
        return;
      }
      if (deleteKey) return;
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
  // Each design keeps its own hoop layout: grid or free hoops, and where the grid lies.
  useEffect(() => {
    const { multiHoopMode, multiHoopOffsetMm } = editor.getState().project;
    view.getState().setMultiHoop({ mode: multiHoopMode ?? 'grid', offsetMm: multiHoopOffsetMm ?? { x: 0, y: 0 } });
  }, [editor, tabId, view]);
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

  // A radial pick lapses with the select tool or the selection it was made for.
  useEffect(() => {
    const check = () => radialPickLapsed(toolContext) && view.getState().setPendingRadialPick(null);
    const offEditor = editor.subscribe(check);
    const offView = view.subscribe(check);
    return () => {
      offEditor();
      offView();
    };
  }, [editor, toolContext, view]);

  const tool = activeTool;
  const cursor = panning ? 'grabbing' : spaceHeld || tool === 'pan' ? 'grab' : CROSSHAIR_TOOLS.has(tool) ? 'crosshair' : 'default';

  return {
    gestureStore,
    /** The active tool's machine, for the menu and the context bar to read. */
    machine,
    modifiers,
    designPoint,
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
  const { clientX, clientY, pointerId, shiftKey, altKey, ctrlKey, pointerType, pressure, buttons } = event;
  return { clientX, clientY, pointerId, shiftKey, altKey, ctrlKey, pointerType, pressure, buttons };
}
