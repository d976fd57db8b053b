// A button that acts on a tap and does something else when held for 600 ms.
// The hold fires only while its scope (tab, axis, region) is unchanged and
// the button is still there; moving away, leaving the window or hiding the
// page cancels it. Space and Enter press and release like the pointer.
import { type KeyboardEvent, type PointerEvent, useEffect, useRef } from 'react';

export const HOLD_MS = 600;
const MOVE_CANCEL_PX = 8;

export interface HoldPress {
  onPointerDown(event: PointerEvent<HTMLElement>): void;
  onPointerMove(event: PointerEvent<HTMLElement>): void;
  onPointerUp(event: PointerEvent<HTMLElement>): void;
  onPointerCancel(): void;
  onPointerLeave(): void;
  onKeyDown(event: KeyboardEvent<HTMLElement>): void;
  onKeyUp(event: KeyboardEvent<HTMLElement>): void;
  onContextMenu(event: { preventDefault(): void }): void;
}

export function useHoldPress(scope: string, onTap: () => void, onHold: () => void): HoldPress {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const origin = useRef<{ x: number; y: number } | null>(null);
  const held = useRef(false);
  const pressed = useRef(false);
  const latest = useRef({ scope, onTap, onHold });
  latest.current = { scope, onTap, onHold };

  const stop = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  const cancel = () => {
    stop();
    pressed.current = false;
    origin.current = null;
  };
  const begin = (at: { x: number; y: number } | null) => {
    cancel();
    pressed.current = true;
    held.current = false;
    origin.current = at;
    const pressedScope = latest.current.scope;
    timer.current = setTimeout(() => {
      timer.current = null;
      if (!pressed.current || latest.current.scope !== pressedScope) return;
      held.current = true;
      latest.current.onHold();
    }, HOLD_MS);
  };
  const finish = () => {
    if (!pressed.current) return;
    const wasHeld = held.current;
    cancel();
    if (!wasHeld) latest.current.onTap();
  };

  useEffect(() => {
    const onHide = () => document.hidden && cancel();
    window.addEventListener('blur', cancel);
    document.addEventListener('visibilitychange', onHide);
    return () => {
      cancel();
      window.removeEventListener('blur', cancel);
      document.removeEventListener('visibilitychange', onHide);
    };
  }, []);

  return {
    onPointerDown: (event) => {
      if (event.button !== 0) return;
      event.stopPropagation();
      begin({ x: event.clientX, y: event.clientY });
    },
    onPointerMove: (event) => {
      const o = origin.current;
      if (o && Math.hypot(event.clientX - o.x, event.clientY - o.y) > MOVE_CANCEL_PX) cancel();
    },
    onPointerUp: finish,
    onPointerCancel: cancel,
    onPointerLeave: cancel,
    onKeyDown: (event) => {
      if ((event.key === ' ' || event.key === 'Enter') && !event.repeat) {
        event.preventDefault();
        event.stopPropagation();
        begin(null);
      }
    },
    onKeyUp: (event) => {
      if (event.key === ' ' || event.key === 'Enter') {
        event.preventDefault();
        finish();
      }
    },
    onContextMenu: (event) => event.preventDefault(),
  };
}
