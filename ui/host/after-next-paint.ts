/**
 * Runs `callback` once the browser has painted what is on screen now: one
 * animation frame is not enough, since it runs before that paint. Returns a
 * function that cancels whichever frame is still pending.
 */
export function afterNextPaint(callback: () => void): () => void {
  let cancelled = false;
  let frame = requestAnimationFrame(() => {
    if (cancelled) return;
    frame = requestAnimationFrame(() => {
      if (!cancelled) callback();
    });
  });
  return () => {
    cancelled = true;
    cancelAnimationFrame(frame);
  };
}
