// Tooltips where there is no mouse to hover: a long press of a finger, or a
// pen hovering without touching, shows an element's name and help text. The
// timing lives here as a small machine over pointer facts; the page wiring
// (TouchTips.tsx) finds the elements and draws the tip.
import { translateDynamic } from '../messages/i18n';

export const TIP_TIMING = {
  hoverShowMs: 500,
  hoverHideMs: 80,
  pressShowMs: 450,
  /** A press that moves farther than this is a drag, not a long press. */
  pressSlopPx: 10,
  /** How long a long-press tip stays after the finger lifts. */
  lingerMs: 1600,
} as const;

export interface TipContent {
  readonly name: string;
  readonly body?: string;
}

const known = (key: string): string | null => {
  const text = translateDynamic(key);
  return text === key ? null : text;
};

/**
 * An element's tip: with a help key its catalogue name (else its title) and
 * text (left out when missing); without one its title alone; nothing when it
 * has neither.
 */
export function tipContent(element: { readonly title: string; readonly helpKey?: string | null }, lookup = known): TipContent | null {
  const title = element.title.trim();
  if (element.helpKey) {
    const name = lookup(`iconhelp.${element.helpKey}.name`) ?? title;
    if (!name) return null;
    const body = lookup(`iconhelp.${element.helpKey}.text`);
    return body ? { name, body } : { name };
  }
  return title ? { name: title } : null;
}

export interface TipRect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface SafeInsets {
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
  readonly left: number;
}

const MARGIN = 8;
const GAP = 8;

/** Where tips may go: the visual viewport less the safe-area insets and a margin. */
export function tipArea(viewport: TipRect, insets: SafeInsets): TipRect {
  const left = viewport.left + insets.left + MARGIN;
  const top = viewport.top + insets.top + MARGIN;
  const right = viewport.left + viewport.width - insets.right - MARGIN;
  const bottom = viewport.top + viewport.height - insets.bottom - MARGIN;
  return { left, top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

/** The largest a tip may be drawn in a viewport of this size. */
export function tipMaxSize(viewportWidth: number, viewportHeight: number): { width: number; height: number } {
  return { width: Math.max(80, Math.min(320, viewportWidth - 16)), height: Math.max(40, viewportHeight - 16) };
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));

/** Above the element when it fits, else below, else on the roomier side; always inside the area. */
export function placeTip(anchor: TipRect, tip: { width: number; height: number }, area: TipRect): { left: number; top: number } {
  const areaBottom = area.top + area.height;
  const above = anchor.top - GAP - tip.height;
  const below = anchor.top + anchor.height + GAP;
  let top: number;
  if (above >= area.top) top = above;
  else if (below + tip.height <= areaBottom) top = below;
  else top = anchor.top - area.top > areaBottom - (anchor.top + anchor.height) ? above : below;
  const left = anchor.left + anchor.width / 2 - tip.width / 2;
  return {
    left: clamp(left, area.left, area.left + area.width - tip.width),
    top: clamp(top, area.top, areaBottom - tip.height),
  };
}

export type TipPointer = 'mouse' | 'pen' | 'touch';

export interface TipTimers {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export interface TipView<T> {
  show(target: T): void;
  hide(): void;
}

/**
 * The tip's timing. `target` is the nearest element with a title under the
 * pointer, already outside text fields; `excluded` marks scrub areas and
 * elements that own their long press. `mouseHovers` is for tablets with a mouse.
 */
export function createTipMachine<T>(view: TipView<T>, timers: TipTimers, mouseHovers = false) {
  let shown: T | null = null;
  let hovered: T | null = null;
  let timer: unknown = null;
  let press: { target: T; x: number; y: number; fired: boolean } | null = null;
  let swallowClick = false;

  const stopTimer = () => {
    if (timer !== null) timers.clear(timer);
    timer = null;
  };
  const later = (ms: number, run: () => void) => {
    stopTimer();
    timer = timers.set(() => {
      timer = null;
      run();
    }, ms);
  };
  const show = (target: T) => {
    shown = target;
    view.show(target);
  };
  const hide = () => {
    stopTimer();
    hovered = null;
    if (shown !== null) view.hide();
    shown = null;
  };

  return {
    /** A pointer moving without buttons. */
    hover(pointer: TipPointer, buttons: number, target: T | null): void {
      if (press || buttons !== 0) return;
      if (pointer !== 'pen' && !(pointer === 'mouse' && mouseHovers)) return;
      if (target === null) {
        hovered = null;
        if (shown !== null) later(TIP_TIMING.hoverHideMs, hide);
        else stopTimer();
        return;
      }
      if (target === shown) {
        // Back on the shown element before the hide ran: it keeps its tip.
        hovered = target;
        stopTimer();
        return;
      }
      if (target === hovered) return;
      hovered = target;
      later(TIP_TIMING.hoverShowMs, () => show(target));
    },
    down(pointer: TipPointer, target: T | null, x: number, y: number, excluded = false): void {
      swallowClick = false;
      if (pointer === 'mouse') return;
      if (excluded) {
        hide();
        return;
      }
      if (target === null) return;
      hide();
      press = { target, x, y, fired: false };
      later(TIP_TIMING.pressShowMs, () => {
        if (!press) return;
        press.fired = true;
        show(press.target);
      });
    },
    move(x: number, y: number): void {
      if (!press || press.fired) return;
      if (Math.hypot(x - press.x, y - press.y) > TIP_TIMING.pressSlopPx) {
        press = null;
        stopTimer();
      }
    },
    up(): void {
      if (!press) return;
      const fired = press.fired;
      press = null;
      if (!fired) {
        stopTimer();
        return;
      }
      swallowClick = true;
      later(TIP_TIMING.lingerMs, hide);
    },
    /** True when the click ends a press that showed its tip, so it must not act. */
    click(): boolean {
      const swallow = swallowClick;
      swallowClick = false;
      return swallow;
    },
    /** The pointer left the window or was taken away. */
    cancel(): void {
      press = null;
      hide();
    },
  };
}

export type TipMachine<T> = ReturnType<typeof createTipMachine<T>>;
