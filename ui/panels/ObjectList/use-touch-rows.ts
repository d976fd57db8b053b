// Fingers and pens on the object list, where the browser's drag and drop
// does not reach: a drag by a row's handle that starts after 4 px of
// vertical movement, a second finger that selects the range from the
// anchor while the first rests on a row, and the sideways swipe that adds
// or removes rows (the shared swipe gesture).
import { type MouseEvent, type PointerEvent, useRef } from 'react';
import { useSwipeSelection } from '../../controls/swipe-selection';

const DRAG_START_PX = 4;
/** A finger this far beside the list points at no row. */
const BESIDE_LIST_PX = 70;
/** After a two-finger range the lifted fingers' clicks would undo it. */
const RANGE_CLICK_QUIET_MS = 600;

export interface TouchRowsOptions {
  readonly enabled: boolean;
  /** Starts a drag of the row holding `element`; false when it cannot be dragged. */
  beginDrag(element: Element): boolean;
  /** Aims the drag at the row under a point of the list. */
  aim(x: number, y: number): void;
  clearAim(): void;
  drop(): void;
  cancel(): void;
  /** Selects the visual range from the anchor to the row with this id. */
  selectRange(id: string): void;
  swipeStart(mode: 'add' | 'remove'): void;
  swipeRange(startId: string, currentId: string): void;
}

interface HandleTrack {
  readonly pointerId: number;
  readonly x: number;
  readonly y: number;
  dragging: boolean;
}

const rowIdOf = (target: EventTarget | null) => (target as Element | null)?.closest?.('[data-object-id]')?.getAttribute('data-object-id') ?? null;

export function useTouchRows(list: { readonly current: HTMLElement | null }, options: TouchRowsOptions) {
  const latest = useRef(options);
  latest.current = options;
  const handle = useRef<HandleTrack | null>(null);
  const resting = useRef(new Map<number, string>());
  const quietUntil = useRef(0);
  const swipe = useSwipeSelection({
    enabled: options.enabled,
    rowAttribute: 'data-object-id',
    onStart: (mode) => latest.current.swipeStart(mode),
    onRange: (start, current) => latest.current.swipeRange(start, current),
  });

  const aimAt = (x: number, y: number) => {
    const box = list.current?.getBoundingClientRect();
    if (!box || x < box.left - BESIDE_LIST_PX || x > box.right + BESIDE_LIST_PX) latest.current.clearAim();
    // A finger a little beside the list still points at the row level with it.
    else latest.current.aim(Math.min(box.right - 1, Math.max(box.left + 1, x)), y);
  };

  const endHandle = (element: HTMLElement, pointerId: number) => {
    if (element.hasPointerCapture(pointerId)) element.releasePointerCapture(pointerId);
    handle.current = null;
    window.removeEventListener('keydown', onEscape, true);
  };

  function onEscape(event: KeyboardEvent) {
    if (event.key !== 'Escape' || !handle.current?.dragging) return;
    event.stopPropagation();
    handle.current = null;
    window.removeEventListener('keydown', onEscape, true);
    latest.current.cancel();
  }

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (!latest.current.enabled || event.pointerType === 'mouse') return;
    const id = rowIdOf(event.target);
    if (id !== null) {
      const other = [...resting.current.values()].find((rowId) => rowId !== id);
      resting.current.set(event.pointerId, id);
      if (other !== undefined) {
        latest.current.selectRange(id);
        quietUntil.current = performance.now() + RANGE_CLICK_QUIET_MS;
      }
    }
    if ((event.target as Element).closest('.objlist-handle')) {
      handle.current = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, dragging: false };
      return;
    }
    swipe.onPointerDown(event);
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const track = handle.current;
    if (!track || track.pointerId !== event.pointerId) return swipe.onPointerMove(event);
    if (!track.dragging) {
      if (Math.abs(event.clientY - track.y) < DRAG_START_PX) return;
      if (!latest.current.beginDrag(event.target as Element)) {
        handle.current = null;
        return;
      }
      track.dragging = true;
      (event.target as HTMLElement).setPointerCapture(event.pointerId);
      window.addEventListener('keydown', onEscape, true);
    }
    event.preventDefault();
    aimAt(event.clientX, event.clientY);
  };

  // A lifted finger drops what it dragged; a cancelled one (the system took the touch) drops nothing.
  const pointerEnd = (event: PointerEvent<HTMLElement>, lifted: boolean) => {
    resting.current.delete(event.pointerId);
    const track = handle.current;
    if (!track || track.pointerId !== event.pointerId) return lifted ? swipe.onPointerUp() : swipe.onPointerCancel();
    const dragged = track.dragging;
    endHandle(event.target as HTMLElement, event.pointerId);
    if (dragged && lifted) latest.current.drop();
    else if (dragged) latest.current.cancel();
  };
  const onPointerUp = (event: PointerEvent<HTMLElement>) => pointerEnd(event, true);
  const onPointerCancel = (event: PointerEvent<HTMLElement>) => pointerEnd(event, false);

  const onClickCapture = (event: MouseEvent<HTMLElement>) => {
    if (performance.now() < quietUntil.current) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    swipe.onClickCapture(event);
  };

  return { onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onClickCapture };
}
