// Playback of a plan as the machine sews it: 25 stitches a second times the
// speed factor, stopping after every machine stop and at the end, with the
// colour change it passed reported so the panel can name the next thread.
// Also what the statistics show beside the plan: its density estimate and
// the thread of each colour.
import type { StitchCommand, StitchPlan } from '../model/plan';
import { firstStopIn, jumpStarts, lastColorChangeIn, nextAfter, previousBefore } from './plan-segments';

export const BASE_STITCHES_PER_SECOND = 25;
export const SPEED_FACTORS = [1, 4, 16] as const;
export type SpeedFactor = (typeof SPEED_FACTORS)[number];

export interface PlaybackState {
  readonly position: number;
  readonly playing: boolean;
  readonly speed: SpeedFactor;
  /** Stitches owed to the next frame: the fraction left over from the last one. */
  readonly carry: number;
  /** The command index of the stop playback halted after, or −1. */
  readonly stoppedAt: number;
}

export interface PlaybackStep {
  readonly state: PlaybackState;
  /** The last colour change passed in this step, or −1. */
  readonly colorChange: number;
}

export const initialPlayback = (length: number): PlaybackState => ({ position: length, playing: false, speed: 1, carry: 0, stoppedAt: -1 });

/** Play or pause; playing at the end starts again from 0. */
export function togglePlay(state: PlaybackState, length: number): PlaybackState {
  if (state.playing) return { ...state, playing: false };
  return { ...state, playing: true, position: state.position >= length ? 0 : state.position, carry: 0, stoppedAt: -1 };
}

/** Advances a playing state by `seconds` of one animation frame. */
export function advance(state: PlaybackState, commands: readonly StitchCommand[], seconds: number): PlaybackStep {
  if (!state.playing) return { state, colorChange: -1 };
  const length = commands.length;
  const owed = state.carry + Math.max(0, seconds) * BASE_STITCHES_PER_SECOND * state.speed;
  const k = Math.floor(owed);
  let target = Math.min(state.position + k, length);
  const stop = firstStopIn(commands, state.position, target);
  if (stop >= 0) target = stop + 1;
  const colorChange = lastColorChangeIn(commands, state.position, target);
  if (stop >= 0) return { state: { ...state, position: target, playing: false, carry: 0, stoppedAt: stop }, colorChange };
  if (target >= length) return { state: { ...state, position: length, playing: false, carry: 0 }, colorChange };
  return { state: { ...state, position: target, carry: owed - k }, colorChange };
}

/** One stitch back or forward, paused. */
export function step(state: PlaybackState, length: number, by: -1 | 1): PlaybackState {
  return { ...state, playing: false, carry: 0, stoppedAt: -1, position: Math.max(0, Math.min(length, state.position + by)) };
}

export const seek = (state: PlaybackState, length: number, position: number): PlaybackState => ({
  ...state,
  carry: 0,
  stoppedAt: -1,
  position: Math.max(0, Math.min(length, Math.round(position))),
});

/** The next or previous start of a jump; none: the end, or 0. */
export function jumpTarget(commands: readonly StitchCommand[], position: number, direction: -1 | 1): number {
  const starts = jumpStarts(commands);
  if (direction > 0) {
    const next = nextAfter(starts, position);
    return next < 0 ? commands.length : next;
  }
  return Math.max(0, previousBefore(starts, position));
}

export type DensityBand = 'high' | 'medium' | 'low';

export interface DensityEstimate {
  readonly linesPerMm: number;
  readonly spacingMm: number;
  readonly band: DensityBand;
}

/** Rows per millimetre over the plan's box, as a band; null without stitches, area or thread. */
export function densityEstimate(plan: StitchPlan): DensityEstimate | null {
  const { stats } = plan;
  return densityOf(stats.stitchCount, (stats.maxX - stats.minX) * (stats.maxY - stats.minY), stats.threadMm);
}

/** Rows per millimetre of `threadMm` laid over `areaMm2`, as a band; null without stitches, area or thread. */
export function densityOf(stitchCount: number, areaMm2: number, threadMm: number): DensityEstimate | null {
  if (!(areaMm2 > 0) || stitchCount === 0 || !(threadMm > 0)) return null;
  const linesPerMm = threadMm / (1.25 * 1.15) / areaMm2;
  const band: DensityBand = linesPerMm >= 2.5 ? 'high' : linesPerMm >= 1.2 ? 'medium' : 'low';
  return { linesPerMm, spacingMm: 1 / linesPerMm, band };
}

/** Thread of each colour block in millimetres, scaled so the blocks add up to the plan's thread. */
export function threadPerColor(plan: StitchPlan): number[] {
  const blocks = [0];
  const s = plan.stitches;
  for (let i = 0; i < s.length; i += 1) {
    if (s[i]!.cmd === 'colorChange') blocks.push(0);
    else if (i > 0 && s[i]!.cmd === 'stitch' && s[i - 1]!.cmd === 'stitch') {
      blocks[blocks.length - 1] = blocks[blocks.length - 1]! + Math.hypot(s[i]!.x - s[i - 1]!.x, s[i]!.y - s[i - 1]!.y);
    }
  }
  const total = blocks.reduce((a, b) => a + b, 0);
  const k = total > 0 ? plan.stats.threadMm / total : 0;
  return blocks.map((b) => b * k);
}
