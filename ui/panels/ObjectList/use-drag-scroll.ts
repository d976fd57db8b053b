// Scrolling the list while a row is dragged near its top or bottom edge:
// faster the deeper the pointer is in the 48 px band, each frame's step
// capped so that a stalled frame does not fling the list.
import { type RefObject, useRef } from 'react';

const EDGE_PX = 48;
const SPEED_PX_PER_S = 420;
const MAX_STEP_S = 0.05;

/** The scroll speed for a pointer `y` over a list spanning top..bottom, negative upwards. */
export function edgeScrollSpeed(y: number, top: number, bottom: number): number {
  const depthTop = EDGE_PX - (y - top);
  const depthBottom = EDGE_PX - (bottom - y);
  if (y < top || y > bottom) return 0;
  if (depthTop > 0) return -SPEED_PX_PER_S * (Math.min(depthTop, EDGE_PX) / EDGE_PX) ** 2;
  if (depthBottom > 0) return SPEED_PX_PER_S * (Math.min(depthBottom, EDGE_PX) / EDGE_PX) ** 2;
  return 0;
}

export function useDragScroll(list: RefObject<HTMLElement | null>) {
  const state = useRef<{ frame: number; last: number; x: number; y: number } | null>(null);
  const tick = (now: number) => {
    const s = state.current;
    const element = list.current;
    if (!s || !element) return;
    const box = element.getBoundingClientRect();
    const inside = s.x >= box.left && s.x <= box.right;
    const dt = Math.min(MAX_STEP_S, Math.max(0, (now - s.last) / 1000));
    s.last = now;
    if (inside) element.scrollTop += edgeScrollSpeed(s.y, box.top, box.bottom) * dt;
    s.frame = requestAnimationFrame(tick);
  };
  return {
    start() {
      if (state.current) return;
      state.current = { frame: 0, last: performance.now(), x: -1, y: -1 };
      state.current.frame = requestAnimationFrame(tick);
    },
    follow(x: number, y: number) {
      if (!state.current) return;
      state.current.x = x;
      state.current.y = y;
    },
    stop() {
      if (state.current) cancelAnimationFrame(state.current.frame);
      state.current = null;
    },
  };
}
