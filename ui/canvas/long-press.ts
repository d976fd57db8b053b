// A finger or pen held still for 550 ms on an element: the canvas opens its
// context menu then, as a right click would. Moving more than 5 px, lifting,
// another pointer moving, the window losing focus, or a change of what the
// press belongs to (the scope) calls it off.
export interface HoldInfo {
  readonly pointerId: number;
  readonly pointerType: string;
  readonly x: number;
  readonly y: number;
  readonly target: Element;
}

interface PressEvent {
  readonly pointerId: number;
  readonly pointerType: string;
  readonly isPrimary: boolean;
  readonly button: number;
  readonly clientX: number;
  readonly clientY: number;
  readonly target: EventTarget | null;
}

export interface LongPress {
  start(event: PressEvent): void;
  move(event: Pick<PressEvent, 'pointerId' | 'clientX' | 'clientY'>): void;
  end(event: Pick<PressEvent, 'pointerId'>): void;
  cancel(): void;
  /** A change of setting or scope calls off a running press. */
  update(enabled: boolean, scope: string): void;
}

export const HOLD_MS = 550;

const isElement = (target: EventTarget | null): target is Element => target !== null && typeof (target as Element).isConnected === 'boolean';
const SLOP_PX = 5;

export function longPress(enabled: boolean, scope: string, onHold: (info: HoldInfo) => void, timers: Pick<typeof globalThis, 'setTimeout' | 'clearTimeout'> = globalThis): LongPress {
  let pending: { timer: ReturnType<typeof setTimeout>; info: HoldInfo; scope: string } | null = null;
  const cancel = () => {
    if (pending) timers.clearTimeout(pending.timer);
    pending = null;
  };
  return {
    start(event) {
      cancel();
      const target = isElement(event.target) ? event.target : null;
      if (!enabled || !event.isPrimary || event.button !== 0 || !target || (event.pointerType !== 'touch' && event.pointerType !== 'pen')) return;
      const info = { pointerId: event.pointerId, pointerType: event.pointerType, x: event.clientX, y: event.clientY, target };
      const startedIn = scope;
      const timer = timers.setTimeout(() => {
        pending = null;
        if (enabled && scope === startedIn && target.isConnected) onHold(info);
      }, HOLD_MS);
      pending = { timer, info, scope };
    },
    move(event) {
      if (!pending) return;
      const { info } = pending;
      if (event.pointerId !== info.pointerId || Math.hypot(event.clientX - info.x, event.clientY - info.y) > SLOP_PX) cancel();
    },
    end(event) {
      if (pending?.info.pointerId === event.pointerId) cancel();
    },
    cancel,
    update(nextEnabled, nextScope) {
      if (nextEnabled !== enabled || nextScope !== scope) cancel();
      enabled = nextEnabled;
      scope = nextScope;
    },
  };
}
