// Input of the canvas before and around the tools: panning (middle button,
// Space or the pan tool), wheel zoom about the pointer, the view keys (0, F),
// arrow nudges and Delete; presses on the canvas, its objects and the
// selection frame's handles go to the active tool. Fingers pan and pinch
// the view unless a single one works the tool, and two- and three-finger
// taps undo and redo. Each concern is a hook of its own in input/; this one
// puts them together in the order their effects must run: a tab change
// fits its hoop before a fit the same change asked for.
import type { ColourPickStore } from '../controls/colour-picker/colour-pick';
import { type RefObject, useCallback, useMemo, useRef } from 'react';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import type { Box } from '../model/path';
import type { CalcFailureStore } from '../preview/calc-failures';
import type { CanvasSize } from '../view/view-transform';
import { createTouchModifiers } from './touch-modifiers';
import { useCanvasKeys } from './input/use-canvas-keys';
import { useCanvasPoints } from './input/use-canvas-points';
import { useFingers } from './input/use-fingers';
import { useFitRequests } from './input/use-fit-requests';
import { usePan } from './input/use-pan';
import { usePointerRouting } from './input/use-pointer-routing';
import { useStandingSettle } from './input/use-standing-settle';
import { useTabChange } from './input/use-tab-change';
import { useToolMachine } from './input/use-tool-machine';
import { useViewFits } from './input/use-view-fits';
import { useWheelZoom } from './input/use-wheel-zoom';

export interface CanvasInputSetup {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly colourPick: ColourPickStore;
  readonly host: RefObject<HTMLDivElement | null>;
  readonly size: CanvasSize | null;
  readonly boxes: ReadonlyMap<string, Box>;
  readonly notify?: (kind: 'ok' | 'err', text: string) => void;
}

export function useCanvasInput({ core, editor, view, failures, colourPick, host, size, boxes, notify }: CanvasInputSetup) {
  const modifiers = useMemo(() => createTouchModifiers(), []);
  const latest = useRef({ size, boxes });
  latest.current = { size, boxes };

  const points = useCanvasPoints(host, view, latest);
  const tool = useToolMachine({ core, editor, view, latest, points, modifiers, notify });
  const { machine, cancelTool } = tool;
  const pan = usePan(view, points);
  const fits = useViewFits(editor, view, latest);
  const spaceHeld = useCanvasKeys({ editor, view, machine, cancelTool, fits });
  const panHeld = useCallback(() => pan.gesture.current !== null, [pan.gesture]);
  const fingers = useFingers({ editor, view, latest, points, toolPointer: tool.toolPointer, panHeld, cancelTool });
  const routing = usePointerRouting({ editor, view, colourPick, points, tool, pan, fingers, modifiers, spaceHeld });
  useWheelZoom(host, view, points);
  const { moves } = routing;
  const { clearGesture } = pan;
  const dropInput = useCallback(() => {
    moves.drop();
    clearGesture();
    cancelTool();
  }, [cancelTool, clearGesture, moves]);
  useTabChange({ editor, view, latest, dropInput });
  useFitRequests(editor, view, failures, latest, fits.fitEverything);
  useStandingSettle(editor, view, tool.toolContext);

  const active = tool.activeTool;
  const cursor = pan.panning ? 'grabbing' : spaceHeld || active === 'pan' ? 'grab' : CROSSHAIR_TOOLS.has(active) ? 'crosshair' : 'default';

  return {
    gestureStore: tool.gestureStore,
    /** The active tool's machine, for the menu and the context bar to read. */
    machine,
    modifiers,
    designPoint: points.designPoint,
    cursor,
    onPointerDownCapture: routing.onPointerDownCapture,
    onBackgroundDown: routing.onBackgroundDown,
    onObjectDown: routing.onObjectDown,
    onHandleDown: routing.onHandleDown,
    onPointerMove: routing.onPointerMove,
    onPointerUp: routing.onPointerUp,
    onPointerCancel: routing.onPointerCancel,
    onPointerLeave: routing.onPointerLeave,
    fitEverything: fits.fitEverything,
    zoomToSelection: fits.zoomToSelection,
    rotateView: fits.rotateView,
  };
}

const CROSSHAIR_TOOLS = new Set(['pen', 'line', 'rect', 'ellipse', 'knife', 'measure', 'fillAngle', 'eyedropper']);
