// Selecting a run of list rows with one sideways swipe of a finger or pen:
// right adds the rows passed over, left removes them. Up and down stay the
// list's own scrolling, and mice keep their usual clicks.
import { useRef } from 'react';
import type { MouseEvent as ReactMouseEvent, PointerEvent as ReactPointerEvent } from 'react';

export type SwipeMode = 'add' | 'remove';

const START_PX = 8;

export interface SwipeOptions {
  enabled: boolean;
  /** The attribute each row carries its id in, such as "data-object-id". */
  rowAttribute: string;
  onStart: (mode: SwipeMode) => void;
  onRange: (startRowId: string, currentRowId: string) => void;
}

interface Track {
  pointerId: number;
  startRow: string;
  x: number;
  y: number;
  swiping: boolean;
}

export type SwipeDecision = 'wait' | 'scroll' | SwipeMode;

/** What a move of (dx, dy) from the press means: too short yet, the list's scroll, or a swipe. */
export function swipeDecision(dx: number, dy: number): SwipeDecision {
  if (Math.hypot(dx, dy) < START_PX) return 'wait';
  if (Math.abs(dy) >= Math.abs(dx)) return 'scroll';
  return dx > 0 ? 'add' : 'remove';
}

function rowAt(x: number, y: number, attribute: string): string | null {
  const hit = document.elementFromPoint(x, y)?.closest(`[${attribute}]`);
  return hit?.getAttribute(attribute) ?? null;
}

export function useSwipeSelection(options: SwipeOptions) {
  const latest = useRef(options);
  latest.current = options;
  const track = useRef<Track | null>(null);
  const swallowClick = useRef(false);

  const onPointerDown = (event: ReactPointerEvent<HTMLElement>) => {
    const { enabled, rowAttribute } = latest.current;
    track.current = null;
    swallowClick.current = false;
    if (!enabled || event.pointerType === 'mouse') return;
    const startRow = rowAt(event.clientX, event.clientY, rowAttribute);
    if (startRow !== null) track.current = { pointerId: event.pointerId, startRow, x: event.clientX, y: event.clientY, swiping: false };
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLElement>) => {
    const current = track.current;
    if (!current || event.pointerId !== current.pointerId) return;
    if (!current.swiping) {
      const decision = swipeDecision(event.clientX - current.x, event.clientY - current.y);
      if (decision === 'wait') return;
      if (decision === 'scroll') {
        track.current = null;
        return;
      }
      current.swiping = true;
      event.currentTarget.setPointerCapture(event.pointerId);
      latest.current.onStart(decision);
    }
    event.preventDefault();
    const row = rowAt(event.clientX, event.clientY, latest.current.rowAttribute);
    if (row !== null) latest.current.onRange(current.startRow, row);
  };

  const onPointerEnd = () => {
    if (track.current?.swiping) swallowClick.current = true;
    track.current = null;
  };

  const onClickCapture = (event: ReactMouseEvent<HTMLElement>) => {
    if (!swallowClick.current) return;
    swallowClick.current = false;
    event.preventDefault();
    event.stopPropagation();
  };

  return { onPointerDown, onPointerMove, onPointerUp: onPointerEnd, onPointerCancel: onPointerEnd, onClickCapture };
}
