// A pen held over the screen without touching it shows where it would draw:
// a small accent dot under its tip, moved once a frame. Any press, the pen
// leaving, a scroll, a resize or the window losing the user hides it.
import { type RefObject, useEffect, useState } from 'react';

type Dot = { readonly x: number; readonly y: number } | null;

/** Whether a pointer event is a pen hovering: no button, no pressure. */
export function penHovers(event: Pick<PointerEvent, 'pointerType' | 'buttons' | 'pressure'>): boolean {
  return event.pointerType === 'pen' && event.buttons === 0 && event.pressure === 0;
}

export function PenHoverDot({ host }: { host: RefObject<HTMLElement | null> }) {
  const [dot, setDot] = useState<Dot>(null);
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    let frame = 0;
    let next: Dot = null;
    const flush = () => {
      frame = 0;
      setDot(next);
    };
    const show = (value: Dot) => {
      next = value;
      if (!frame) frame = requestAnimationFrame(flush);
    };
    const hide = () => show(null);
    const onMove = (event: PointerEvent) => {
      if (!penHovers(event)) return hide();
      const box = element.getBoundingClientRect();
      const x = event.clientX - box.left;
      const y = event.clientY - box.top;
      show(x < 0 || y < 0 || x > box.width || y > box.height ? null : { x, y });
    };
    const onVisibility = () => document.hidden && hide();
    element.addEventListener('pointermove', onMove);
    element.addEventListener('pointerleave', hide);
    window.addEventListener('pointerdown', hide, true);
    window.addEventListener('scroll', hide, true);
    window.addEventListener('resize', hide);
    window.addEventListener('blur', hide);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      element.removeEventListener('pointermove', onMove);
      element.removeEventListener('pointerleave', hide);
      window.removeEventListener('pointerdown', hide, true);
      window.removeEventListener('scroll', hide, true);
      window.removeEventListener('resize', hide);
      window.removeEventListener('blur', hide);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [host]);
  if (!dot) return null;
  return <div className="ss-pen-dot" style={{ left: dot.x, top: dot.y }} aria-hidden="true" />;
}
