// The active tool's state machine, made anew when the tool changes; the
// pointer that pressed it owns the gesture until it lifts.
import { type PointerEvent as ReactPointerEvent, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../../engine/core';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { storeSettings } from '../../editor/store/editor-env';
import { type StateNode, type ToolContext, type ToolPointerInfo, createGestureStore, toolSpec } from '../../tools';
import { publishCanvasBusy } from '../canvas-busy';
import type { TouchModifierStore } from '../touch-modifiers';
import { type LatestCanvas, type Pointerish, capture, pointerish } from './pointer-events';
import type { CanvasPoints } from './use-canvas-points';

export interface ToolMachineSetup {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly latest: LatestCanvas;
  readonly points: CanvasPoints;
  readonly modifiers: TouchModifierStore;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
}

export function useToolMachine({ core, editor, view, latest, points, modifiers, notify }: ToolMachineSetup) {
  const gestureStore = useMemo(() => createGestureStore(), []);
  useEffect(() => publishCanvasBusy(gestureStore, view), [gestureStore, view]);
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
    [core, editor, gestureStore, latest, notify, view],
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
  const { designPoint, drawingPoint } = points;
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

  // A freehand stroke keeps every sample of a fast drag, not one a frame.
  const everySample = toolSpec(activeTool)?.everySample === true;
  return { activeTool, gestureStore, toolContext, machine, toolPointer, toolInfo, pressTool, cancelTool, everySample };
}

export type ToolMachine = ReturnType<typeof useToolMachine>;
