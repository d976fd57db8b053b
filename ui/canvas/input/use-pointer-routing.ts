// Where each pointer event goes: a waiting colour pick, a finger, a
// standing press (a pending radial pivot) or a pan take a press before any
// object sees it; presses on the canvas, its objects and the handles go to
// the active tool. Moves are handled once per animation frame, except that
// a tool fed every sample gets each one as it comes.
import { type PointerEvent as ReactPointerEvent, useCallback, useEffect, useMemo } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { type ColourPickStore, takeColourPickPress } from '../../controls/colour-picker/colour-pick';
import { standingParts } from '../../tools';
import { createMoveQueue } from '../canvas-input';
import { type Pointerish, onCanvasControl, pointerish } from './pointer-events';
import type { CanvasPoints } from './use-canvas-points';
import type { Pan } from './use-pan';
import type { ToolMachine } from './use-tool-machine';
import type { TouchModifierStore } from '../touch-modifiers';
import type { useFingers } from './use-fingers';

export interface PointerRoutingSetup {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly colourPick: ColourPickStore;
  readonly points: CanvasPoints;
  readonly tool: ToolMachine;
  readonly pan: Pan;
  readonly fingers: ReturnType<typeof useFingers>;
  readonly modifiers: TouchModifierStore;
  readonly spaceHeld: boolean;
}

export function usePointerRouting({ editor, view, colourPick, points, tool, pan, fingers, modifiers, spaceHeld }: PointerRoutingSetup) {
  const { designPoint } = points;
  const { machine, toolPointer, toolInfo, pressTool, cancelTool, toolContext, everySample } = tool;
  const { gesture, startPan, panTo, clearGesture } = pan;
  const { pressFinger, moveFinger, liftFinger, clearFingers } = fingers;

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
      panTo(event.pointerId, event.clientX, event.clientY);
    },
    [designPoint, gesture, machine, panTo, toolInfo, toolPointer, view],
  );
  const moves = useMemo(() => createMoveQueue<Pointerish>(handleMove), [handleMove]);
  useEffect(() => () => moves.drop(), [moves]);

  /** Routes a press before any object sees it; true when the press was taken here. */
  const onPointerDownCapture = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>): boolean => {
      // A waiting colour pick takes every press: one on an object answers it, the rest do nothing.
      if (takeColourPickPress(colourPick, event.target, event.button)) {
        event.preventDefault();
        event.stopPropagation();
        return true;
      }
      if (event.pointerType === 'touch' && !onCanvasControl(event.target) && pressFinger(event)) return true;
      const activeTool = editor.getState().activeTool;
      // A standing press (a pending radial pivot) takes the primary press wherever it lands, before any tool.
      const at = event.button === 0 && !spaceHeld ? designPoint(event.clientX, event.clientY) : null;
      if (at && standingParts().some((part) => part.takePress?.(toolContext, at))) {
        event.preventDefault();
        event.stopPropagation();
        return true;
      }
      const panPress = event.button === 1 || (event.button === 0 && (spaceHeld || activeTool === 'pan'));
      if (!panPress) return false;
      event.preventDefault();
      event.stopPropagation();
      startPan(event);
      return true;
    },
    [colourPick, designPoint, editor, pressFinger, spaceHeld, startPan, toolContext],
  );

  const onBackgroundDown = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      if (event.button !== 0 || gesture.current) return;
      if ((event.target as Element).closest('button, .ss-failure-panel')) return;
      pressTool(event, null);
    },
    [gesture, pressTool],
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

  const onPointerMove = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      if (moveFinger(event)) return;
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
    [everySample, machine, moveFinger, moves, toolInfo, toolPointer],
  );

  const onPointerUp = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      liftFinger(event);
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
    [clearGesture, gesture, liftFinger, machine, modifiers, moves, toolInfo, toolPointer],
  );

  const onPointerCancel = useCallback(() => {
    moves.drop();
    clearGesture();
    cancelTool();
    clearFingers();
  }, [cancelTool, clearFingers, clearGesture, moves]);

  const onPointerLeave = useCallback(() => {
    if (!gesture.current) view.getState().setCursor(null);
  }, [gesture, view]);

  return {
    moves,
    onPointerDownCapture,
    onBackgroundDown,
    onObjectDown,
    onHandleDown,
    onPointerMove,
    onPointerUp,
    onPointerCancel,
    onPointerLeave,
  };
}
