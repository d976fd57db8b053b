// A canvas tool over a real core and editor store for tests: the view shows
// 10 canvas pixels per millimetre, so a canvas point is the design point
// times ten.
import type { Core } from '../engine/core';
import { testEditor, testEnv } from '../editor/store/testing';
import { createViewStore } from '../editor/view-store';
import { createGestureStore } from '../view/gesture-store';
import type { ToolPointerInfo } from './state-node';
import type { ToolContext } from './tool-context';

export const PX_PER_MM = 10;

export function toolContext(core: Core) {
  const env = testEnv(core);
  const { editor, localUndo } = testEditor(env);
  const view = createViewStore();
  view.getState().setViewport({ scale: PX_PER_MM, tx: 0, ty: 0 });
  const context: ToolContext = {
    core,
    editor,
    view,
    gesture: createGestureStore(),
    settings: env.settings,
    boxes: () => new Map(),
    mmPerPixel: () => 1 / PX_PER_MM,
  };
  return { context, editor, view, localUndo, gesture: context.gesture };
}

export interface PointerOptions {
  readonly shift?: boolean;
  readonly alt?: boolean;
  readonly ctrl?: boolean;
  readonly objectId?: string;
}

/** A pointer at (x, y) mm. */
export function at(x: number, y: number, options: PointerOptions = {}): ToolPointerInfo {
  return {
    point: { x, y },
    canvasPoint: { x: x * PX_PER_MM, y: y * PX_PER_MM },
    shiftKey: options.shift ?? false,
    altKey: options.alt ?? false,
    ctrlKey: options.ctrl ?? false,
    objectId: options.objectId ?? null,
    pointerType: 'mouse',
    pressure: 0.5,
  };
}
