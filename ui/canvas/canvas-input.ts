// What the canvas takes from the keyboard and the pointer before a tool sees
// it: which keys it may act on, the arrow-key nudges, and pointer moves
// gathered to one handling per animation frame (the newest event wins; a
// move still pending when the button lifts is handled before the release).
import type { Point } from '../model/path';
import { type FrameSource, animationFrames } from './scene';

/** Keys go to the canvas unless typing, a dialog or a colour picker has them. */
export function canvasKeysAllowed(target: EventTarget | null, doc: Document = document): boolean {
  const element = target instanceof HTMLElement ? target : null;
  if (element && (element.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(element.tagName))) return false;
  return !doc.querySelector('.modal-backdrop, .colorpick');
}

export const NUDGE_MM = 0.5;
export const NUDGE_SHIFT_MM = 5;
export const NUDGE_ALT_MM = 0.1;

/** An arrow key's move in design axes (up is −y, whatever the view's turn); null for other keys. */
export function arrowNudge(key: string, shift: boolean, alt: boolean): Point | null {
  const step = alt ? NUDGE_ALT_MM : shift ? NUDGE_SHIFT_MM : NUDGE_MM;
  switch (key) {
    case 'ArrowUp':
      return { x: 0, y: -step };
    case 'ArrowDown':
      return { x: 0, y: step };
    case 'ArrowLeft':
      return { x: -step, y: 0 };
    case 'ArrowRight':
      return { x: step, y: 0 };
    default:
      return null;
  }
}

export interface MoveQueue<E> {
  push(event: E): void;
  /** Handles a pending move now (before a release). */
  flush(): void;
  /** Drops a pending move (a cancel or an unmount). */
  drop(): void;
}

export function createMoveQueue<E>(handle: (event: E) => void, frames: FrameSource = animationFrames): MoveQueue<E> {
  let pending: E | null = null;
  let frame: number | null = null;
  const run = () => {
    frame = null;
    const event = pending;
    pending = null;
    if (event !== null) handle(event);
  };
  return {
    push(event) {
      pending = event;
      frame ??= frames.request(run);
    },
    flush() {
      if (frame !== null) frames.cancel(frame);
      run();
    },
    drop() {
      if (frame !== null) frames.cancel(frame);
      frame = null;
      pending = null;
    },
  };
}
