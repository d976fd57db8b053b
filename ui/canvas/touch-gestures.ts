// Fingers on the canvas: what a new finger is for, which fingers steer the
// view, and whether the fingers that just lifted made a tap. Positions are
// pixels of the canvas element, so the view's quarter turns are applied
// where the viewport changes, not here.
import type { Point } from '../model/path';
import type { FingerPair } from '../view/view-transform';

/** Beyond this travel from where it went down a finger no longer taps. */
export const TAP_TRAVEL_PX = 12;
/** A tap ends within this time after its first finger went down. */
export const TAP_MS = 350;

export type FingerRole =
  /** Rests on the glass while a mouse or pen gesture runs; it does nothing. */
  | 'modifier'
  /** Pans, or pinches with a second finger. */
  | 'navigate'
  /** Works the active tool, as a mouse would. */
  | 'tool';

export type FingerMode =
  /** A single finger works the tool. */
  | 'draws'
  /** A single finger pans the view. */
  | 'pans';

export interface FingerContext {
  /** A gesture of a mouse or a pen runs. */
  readonly otherInput: boolean;
  /** Fingers down, counting the new one. */
  readonly fingers: number;
  readonly mode: FingerMode;
}

export function classifyFinger({ otherInput, fingers, mode }: FingerContext): FingerRole {
  if (otherInput) return 'modifier';
  if (fingers >= 2) return 'navigate';
  return mode === 'draws' ? 'tool' : 'navigate';
}

export type TapCommand = 'undo' | 'redo';

/** Two fingers tapped undo, three redo; a tap whose fingers moved or stayed too long is none. */
export function judgeTap(fingers: number, moved: boolean, elapsedMs: number): TapCommand | null {
  if (moved || elapsedMs > TAP_MS) return null;
  if (fingers === 2) return 'undo';
  if (fingers === 3) return 'redo';
  return null;
}

/** The view change one finger's move asks for. */
export type ViewStep =
  | { readonly kind: 'pinch'; readonly before: FingerPair; readonly after: FingerPair }
  | { readonly kind: 'pan'; readonly from: Point; readonly to: Point };

type Navigation = { readonly kind: 'pinch'; readonly a: number; readonly b: number } | { readonly kind: 'pan'; readonly id: number } | null;

interface Finger {
  readonly start: Point;
  at: Point;
}

/**
 * The fingers of one touch session, from the first finger down to the last
 * one up: their places, the navigation they drive and the tap they may make.
 */
export class TouchFingers {
  private readonly fingers = new Map<number, Finger>();
  private navigation: Navigation = null;
  private firstDownAt = 0;
  private most = 0;
  private moved = false;

  get count(): number {
    return this.fingers.size;
  }

  get navigating(): boolean {
    return this.navigation !== null;
  }

  has(id: number): boolean {
    return this.fingers.has(id);
  }

  /** Forgets every finger, as after lifts the canvas never saw. */
  clear(): void {
    this.fingers.clear();
    this.navigation = null;
    this.most = 0;
    this.moved = false;
  }

  down(id: number, at: Point, now: number): void {
    if (this.fingers.size === 0) this.firstDownAt = now;
    this.fingers.set(id, { start: at, at });
    this.most = Math.max(this.most, this.fingers.size);
  }

  /** The finger navigates: a second one down makes the first two a pinch, a single one pans. */
  navigate(id: number): void {
    const ids = [...this.fingers.keys()];
    this.navigation = ids.length >= 2 ? { kind: 'pinch', a: ids[0]!, b: ids[1]! } : { kind: 'pan', id };
  }

  /** Records the finger's new place and answers the view change it makes, if it steers the view. */
  move(id: number, at: Point): ViewStep | null {
    const finger = this.fingers.get(id);
    if (!finger) return null;
    const from = finger.at;
    finger.at = at;
    if (Math.hypot(at.x - finger.start.x, at.y - finger.start.y) > TAP_TRAVEL_PX) this.moved = true;
    const nav = this.navigation;
    if (nav?.kind === 'pan' && nav.id === id) return { kind: 'pan', from, to: at };
    if (nav?.kind !== 'pinch' || (nav.a !== id && nav.b !== id)) return null;
    const other = this.fingers.get(nav.a === id ? nav.b : nav.a)!.at;
    const pair = (p: Point): FingerPair => (nav.a === id ? { a: p, b: other } : { a: other, b: p });
    return { kind: 'pinch', before: pair(from), after: pair(at) };
  }

  /** The finger lifts; once the last one is up, the tap the session made, if any. */
  up(id: number, now: number): TapCommand | null {
    if (!this.fingers.delete(id)) return null;
    const nav = this.navigation;
    const left = [...this.fingers.keys()];
    if (nav?.kind === 'pinch' && (nav.a === id || nav.b === id)) {
      this.navigation = left.length >= 2 ? { kind: 'pinch', a: left[0]!, b: left[1]! } : left.length === 1 ? { kind: 'pan', id: left[0]! } : null;
    } else if (nav?.kind === 'pan' && nav.id === id) {
      this.navigation = null;
    }
    if (left.length > 0) return null;
    const tap = judgeTap(this.most, this.moved, now - this.firstDownAt);
    this.clear();
    return tap;
  }
}
