// The parts of a pointer event the canvas's input reads, kept apart from the
// React event so a move queued for the next frame outlives it.
import type { PointerEvent as ReactPointerEvent, RefObject } from 'react';
import type { Box } from '../../model/path';
import type { CanvasSize } from '../../view/view-transform';

export interface Pointerish {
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

export function pointerish(event: ReactPointerEvent<Element>): Pointerish {
  const { clientX, clientY, pointerId, shiftKey, altKey, ctrlKey, pointerType, pressure, buttons } = event;
  return { clientX, clientY, pointerId, shiftKey, altKey, ctrlKey, pointerType, pressure, buttons };
}

/** A press on one of the canvas's own controls (the modifier bar, the view buttons, a field, the failure panel). */
export function onCanvasControl(target: EventTarget | null): boolean {
  return (target as Element | null)?.closest?.('button, input, select, .ss-failure-panel') != null;
}

export function capture(event: ReactPointerEvent<Element>) {
  try {
    (event.currentTarget as Element).setPointerCapture(event.pointerId);
  } catch {
    // A pointer that cannot be captured still drives the gesture while over the canvas.
  }
}

/** The canvas's size and the objects' bounds as of the last render, for handlers made before it. */
export type LatestCanvas = RefObject<{ size: CanvasSize | null; boxes: ReadonlyMap<string, Box> }>;
