// The canvas host's size in whole pixels, and the fit rule each new size
// takes: the first report and later window resizes fit the hoop unless the
// user set the view; other size changes keep the design where it was.
import { type RefObject, useEffect, useRef, useState } from 'react';
import type { ViewStore } from '../editor/view-store';
import type { Hoop } from '../model/project';
import { type CanvasSize, refit } from '../view/view-transform';

export function useCanvasSize(host: RefObject<HTMLElement | null>, view: ViewStore, hoop: Hoop): CanvasSize | null {
  const [size, setSize] = useState<CanvasSize | null>(null);
  const last = useRef<{ size: CanvasSize; quarters: number; window: CanvasSize } | null>(null);
  const hoopRef = useRef(hoop);
  hoopRef.current = hoop;

  useEffect(() => {
    const element = host.current;
    if (!element) return;
    const observer = new ResizeObserver(([entry]) => {
      if (!entry) return;
      const next = { width: Math.round(entry.contentRect.width), height: Math.round(entry.contentRect.height) };
      if (next.width === 0 || next.height === 0) return;
      const state = view.getState();
      const quarters = state.rotationQuarters;
      const windowSize = { width: window.innerWidth, height: window.innerHeight };
      const before = last.current;
      const event = before
        ? {
            kind: 'resized' as const,
            from: before.size,
            windowResized: before.window.width !== windowSize.width || before.window.height !== windowSize.height,
            turned: before.quarters !== quarters,
          }
        : { kind: 'measured' as const };
      state.takeFit(refit(state, next, hoopRef.current, quarters, event));
      last.current = { size: next, quarters, window: windowSize };
      setSize(next);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [host, view]);

  // A new hoop size: the user's view stays, an automatic one fits the new hoop.
  useEffect(() => {
    if (!last.current) return;
    const state = view.getState();
    state.takeFit(refit(state, last.current.size, hoop, state.rotationQuarters, { kind: 'hoop' }));
  }, [hoop.widthMm, hoop.heightMm, view]);

  return size;
}
