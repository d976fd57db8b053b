// Every finger on the canvas is recorded; those that do not work the tool
// steer the view (one pans, two pan and pinch) and never reach it, and two-
// and three-finger taps undo and redo. Fingers steering the view move it at
// once, not once a frame.
import { type MutableRefObject, type PointerEvent as ReactPointerEvent, useCallback, useMemo } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { TouchFingers, type ViewStep, classifyFinger } from '../touch-gestures';
import { elementToDrawing, panBy, pinchStep } from '../../view/view-transform';
import { type LatestCanvas, capture } from './pointer-events';
import type { CanvasPoints } from './use-canvas-points';

export interface FingersSetup {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly latest: LatestCanvas;
  readonly points: CanvasPoints;
  /** The pointer working the tool, if any. */
  readonly toolPointer: MutableRefObject<number | null>;
  /** Whether a pan holds the pointer input. */
  readonly panHeld: () => boolean;
  readonly cancelTool: () => void;
}

export function useFingers({ editor, view, latest, points, toolPointer, panHeld, cancelTool }: FingersSetup) {
  const fingers = useMemo(() => new TouchFingers(), []);
  const { elementPoint } = points;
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
    [latest, view],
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
      const otherInput = panHeld() || (toolPointer.current !== null && !toolFinger);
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
    [cancelTool, elementPoint, fingers, panHeld, toolPointer, view],
  );
  /** Follows a recorded finger; true when the move steered the view (or was a resting finger's) and goes no further. */
  const moveFinger = useCallback(
    (event: ReactPointerEvent<Element>): boolean => {
      if (event.pointerType !== 'touch' || !fingers.has(event.pointerId)) return false;
      const at = elementPoint(event.clientX, event.clientY);
      const step = at && fingers.move(event.pointerId, at);
      if (toolPointer.current === event.pointerId) return false;
      if (step) steer(step);
      return true;
    },
    [elementPoint, fingers, steer, toolPointer],
  );
  /** Forgets a lifted finger; a tap of two or three fingers undoes or redoes. */
  const liftFinger = useCallback(
    (event: ReactPointerEvent<Element>) => {
      const tap = event.pointerType === 'touch' ? fingers.up(event.pointerId, event.timeStamp) : null;
      if (tap === 'undo') editor.getState().routeUndo();
      if (tap === 'redo') editor.getState().routeRedo();
    },
    [editor, fingers],
  );
  const clearFingers = useCallback(() => fingers.clear(), [fingers]);
  return { pressFinger, moveFinger, liftFinger, clearFingers };
}
