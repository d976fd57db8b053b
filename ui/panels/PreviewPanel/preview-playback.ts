// What the preview panel tells while it plays: the stop it halted at and
// the thread a colour change passed to. Plain functions over the playback
// step, so the panel's notices follow the plan without a canvas.
import type { StitchPlan } from '../../model/plan';
import type { PlaybackStep } from '../../preview/playback';
import { stopHintsByIndex } from '../../preview/plan-segments';
import { colorAt } from './preview-stats';

/** How long the colour-change notice stays. */
export const COLOR_TOAST_MS = 1600;

export interface StopNotice {
  /** The stop hint's message key and parameters; null for a stop without a hint. */
  readonly messageKey: string | null;
  readonly params: Readonly<Record<string, unknown>>;
}

/** The thread sewn after the colour change at `index`: the count of changes up to it picks it from the thread order. */
export function threadAfterChange(plan: StitchPlan, index: number): string | null {
  const threads = plan.threadOrder;
  if (threads.length === 0) return null;
  const thread = threads[Math.min(colorAt(plan, index + 1), threads.length - 1)]!;
  return thread.name || thread.hex;
}

/** The notices one playback step raises: a stop to show, the thread a change led to. */
export function stepNotices(plan: StitchPlan, step: PlaybackStep): { stop: StopNotice | null; nextThread: string | null } {
  const stoppedAt = step.state.stoppedAt;
  let stop: StopNotice | null = null;
  if (stoppedAt >= 0 && !step.state.playing) {
    const hint = stopHintsByIndex(plan.stopHints).get(stoppedAt);
    stop = { messageKey: hint?.messageKey ?? null, params: hint?.params ?? {} };
  }
  return { stop, nextThread: step.colorChange >= 0 ? threadAfterChange(plan, step.colorChange) : null };
}
