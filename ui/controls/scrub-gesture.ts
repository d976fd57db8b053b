// Drag-scrubbing a number field's value box. A press arms only after a short
// hold, so a quick swipe over a list of fields still scrolls the list; a press
// that neither armed nor moved is a tap that opens the text for typing.
import { SCRUB_PX_PER_STEP, scrubValue } from './number-text';

export type ScrubPhase = 'idle' | 'ready' | 'dragging';
export type ScrubDirection = -1 | 0 | 1;

export const ARM_DELAY_MS = 220;
const MOVE_SLOP_PX = SCRUB_PX_PER_STEP;
const SYNTHETIC_BLOCK_MS = 450;

export interface ScrubBounds {
  min: number;
  max: number;
  step: number;
  digits: number;
}

export interface ScrubOwner {
  identity: string;
  value: number;
}

export interface ScrubHost {
  /** The field's identity and value now; a release commits only while both are unchanged. */
  owner(): ScrubOwner;
  bounds(): ScrubBounds;
  /** Once per animation frame while the gesture runs; `value` null when it ended. */
  show(phase: ScrubPhase, value: number | null, direction: ScrubDirection): void;
  /** The drag began: a running text edit is cancelled. */
  dragStarted(): void;
  commit(value: number): void;
  tap(): void;
}

interface Press {
  pointerId: number;
  target: HTMLElement;
  startX: number;
  startY: number;
  owner: ScrubOwner;
  bounds: ScrubBounds;
  value: number;
  armed: boolean;
  dragging: boolean;
  movedFar: boolean;
  direction: ScrubDirection;
}

const CAPTURE = { capture: true } as const;

const isUndoOrRedo = (event: KeyboardEvent) => (event.ctrlKey || event.metaKey) && /^[zy]$/i.test(event.key);

export class ScrubGesture {
  private press: Press | null = null;
  private armTimer: ReturnType<typeof setTimeout> | undefined;
  private frame = 0;
  private unlisten: (() => void) | null = null;
  private swallowNextClick = false;
  private unblockSynthetic: (() => void) | null = null;

  constructor(private readonly host: ScrubHost) {}

  get active(): boolean {
    return this.press !== null;
  }

  pointerDown(event: PointerEvent, target: HTMLElement): void {
    if (!event.isPrimary || event.button !== 0 || this.press) return;
    this.unblockSynthetic?.();
    event.preventDefault();
    target.setPointerCapture?.(event.pointerId);
    const owner = this.host.owner();
    this.press = {
      pointerId: event.pointerId,
      target,
      startX: event.clientX,
      startY: event.clientY,
      owner,
      bounds: this.host.bounds(),
      value: owner.value,
      armed: false,
      dragging: false,
      movedFar: false,
      direction: 0,
    };
    this.armTimer = setTimeout(() => this.arm(), ARM_DELAY_MS);
    this.listen(target);
  }

  pointerMove(event: PointerEvent): void {
    const press = this.press;
    if (!press || event.pointerId !== press.pointerId) return;
    const dx = event.clientX - press.startX;
    const dy = event.clientY - press.startY;
    if (Math.abs(dx) > MOVE_SLOP_PX || Math.abs(dy) > MOVE_SLOP_PX) press.movedFar = true;
    if (!press.armed) {
      if (Math.abs(dy) > MOVE_SLOP_PX && Math.abs(dy) > Math.abs(dx)) this.end({ swallow: true });
      return;
    }
    if (!press.dragging) {
      if (Math.abs(dx) < MOVE_SLOP_PX) return;
      press.dragging = true;
      this.host.dragStarted();
    }
    if (!(event.buttons & 1)) return;
    event.preventDefault();
    const value = scrubValue(press.owner.value, dx, press.bounds);
    press.direction = value > press.owner.value ? 1 : value < press.owner.value ? -1 : 0;
    press.value = value;
    this.schedule();
  }

  pointerUp(event: PointerEvent): void {
    const press = this.press;
    if (!press || event.pointerId !== press.pointerId) return;
    const now = this.host.owner();
    const unchanged = now.identity === press.owner.identity && now.value === press.owner.value;
    const tap = !press.armed && !press.dragging && !press.movedFar;
    const commit = press.dragging && press.value !== press.owner.value && unchanged ? press.value : null;
    this.end({ swallow: !tap });
    if (commit !== null) this.host.commit(commit);
    else if (tap) this.host.tap();
  }

  /** Ends the gesture without committing (Escape, typing, a change of the field, …). */
  cancel(): void {
    if (this.press) this.end({ swallow: true });
  }

  /** The click that follows a gesture is not a tap on the field. */
  takeSwallowedClick(): boolean {
    const swallowed = this.swallowNextClick;
    this.swallowNextClick = false;
    return swallowed;
  }

  dispose(): void {
    this.cancel();
    this.unblockSynthetic?.();
  }

  private arm(): void {
    if (!this.press) return;
    this.press.armed = true;
    this.schedule();
  }

  private schedule(): void {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      const press = this.press;
      if (press) this.host.show(press.dragging ? 'dragging' : 'ready', press.dragging ? press.value : null, press.direction);
    });
  }

  private end({ swallow }: { swallow: boolean }): void {
    const press = this.press;
    if (!press) return;
    this.press = null;
    clearTimeout(this.armTimer);
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.unlisten?.();
    this.unlisten = null;
    if (press.target.hasPointerCapture?.(press.pointerId)) press.target.releasePointerCapture(press.pointerId);
    this.host.show('idle', null, 0);
    if (swallow) {
      this.swallowNextClick = true;
      this.blockSyntheticMouse();
    }
  }

  private listen(target: HTMLElement): void {
    const cancel = () => this.cancel();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') event.stopPropagation();
      if (event.key === 'Escape' || event.key === 'Tab' || event.key === 'Enter' || isUndoOrRedo(event)) this.cancel();
    };
    const onOtherPointer = (event: PointerEvent) => {
      if (this.press && event.pointerId !== this.press.pointerId) this.cancel();
    };
    const onHidden = () => {
      if (document.visibilityState === 'hidden') this.cancel();
    };
    const noMenu = (event: Event) => event.preventDefault();
    window.addEventListener('keydown', onKey, CAPTURE);
    window.addEventListener('pointerdown', onOtherPointer, CAPTURE);
    window.addEventListener('blur', cancel);
    window.addEventListener('resize', cancel);
    window.addEventListener('contextmenu', noMenu, CAPTURE);
    document.addEventListener('visibilitychange', onHidden);
    target.addEventListener('lostpointercapture', cancel);
    this.unlisten = () => {
      window.removeEventListener('keydown', onKey, CAPTURE);
      window.removeEventListener('pointerdown', onOtherPointer, CAPTURE);
      window.removeEventListener('blur', cancel);
      window.removeEventListener('resize', cancel);
      window.removeEventListener('contextmenu', noMenu, CAPTURE);
      document.removeEventListener('visibilitychange', onHidden);
      target.removeEventListener('lostpointercapture', cancel);
    };
  }

  /** Touch browsers follow a gesture with mouse events of their own; they must not press what lies beneath. */
  private blockSyntheticMouse(): void {
    this.unblockSynthetic?.();
    const block = (event: Event) => {
      event.preventDefault();
      event.stopPropagation();
    };
    const types = ['mousedown', 'mouseup', 'click'] as const;
    for (const type of types) window.addEventListener(type, block, CAPTURE);
    const stop = () => {
      clearTimeout(timer);
      for (const type of types) window.removeEventListener(type, block, CAPTURE);
      window.removeEventListener('pointerdown', stop, CAPTURE);
      if (this.unblockSynthetic === stop) this.unblockSynthetic = null;
    };
    const timer = setTimeout(stop, SYNTHETIC_BLOCK_MS);
    window.addEventListener('pointerdown', stop, CAPTURE);
    this.unblockSynthetic = stop;
  }
}
