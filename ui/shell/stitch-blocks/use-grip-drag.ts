// Reordering by finger or pen: the row's grip is dragged, as a touch on
// the row itself swipes the selection. The drag starts after a few pixels
// up or down and gives up its target when the finger leaves the list
// sideways.
import { useRef } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';

const START_PX = 4;
const BESIDE_PX = 70;

export interface DropTarget {
  readonly index: number;
  readonly half: 'before' | 'after';
}

export function dropTargetAt(x: number, y: number, list: HTMLElement | null): DropTarget | null {
  if (!list) return null;
  const box = list.getBoundingClientRect();
  if (x < box.left - BESIDE_PX || x > box.right + BESIDE_PX) return null;
  const rows = [...list.querySelectorAll<HTMLElement>('.stitch-block-row')];
  for (let index = 0; index < rows.length; index++) {
    const r = rows[index]!.getBoundingClientRect();
    if (y >= r.top && y < r.bottom) return { index, half: y < r.top + r.height / 2 ? 'before' : 'after' };
  }
  return null;
}

export function useGripDrag(list: () => HTMLElement | null, onTarget: (target: DropTarget | null) => void, onDrop: (id: string, target: DropTarget) => void) {
  const drag = useRef<{ id: string; pointerId: number; y: number; started: boolean; target: DropTarget | null } | null>(null);
  return {
    onPointerDown: (id: string, event: ReactPointerEvent) => {
      if (event.pointerType === 'mouse') return;
      event.stopPropagation();
      event.currentTarget.setPointerCapture(event.pointerId);
      drag.current = { id, pointerId: event.pointerId, y: event.clientY, started: false, target: null };
    },
    onPointerMove: (event: ReactPointerEvent) => {
      const current = drag.current;
      if (!current || current.pointerId !== event.pointerId) return;
      event.stopPropagation();
      if (!current.started && Math.abs(event.clientY - current.y) < START_PX) return;
      current.started = true;
      current.target = dropTargetAt(event.clientX, event.clientY, list());
      onTarget(current.target);
    },
    onPointerUp: (event: ReactPointerEvent) => {
      const current = drag.current;
      if (!current || current.pointerId !== event.pointerId) return;
      event.stopPropagation();
      drag.current = null;
      onTarget(null);
      if (current.started && current.target) onDrop(current.id, current.target);
    },
    onPointerCancel: () => {
      drag.current = null;
      onTarget(null);
    },
  };
}
