import { useEffect, useRef, useState } from 'react';
import type { StitchPlan } from '../../model/plan';
import { type PlaybackState, type SpeedFactor, advance, initialPlayback, jumpTarget, seek, step, togglePlay } from '../../preview/playback';
import { COLOR_TOAST_MS, type StopNotice, stepNotices } from './preview-playback';

export interface Playback {
  readonly state: PlaybackState;
  readonly stop: StopNotice | null;
  readonly nextThread: string | null;
  togglePlay(): void;
  restart(): void;
  toEnd(): void;
  stepBy(by: -1 | 1): void;
  jump(direction: -1 | 1): void;
  seek(position: number): void;
  setSpeed(speed: SpeedFactor): void;
  resume(): void;
}

/**
 * Playback of one plan, a step each animation frame while it plays. A new
 * plan stops it and shows the whole plan; a machine stop pauses it with its
 * notice until the user continues.
 */
export function usePlayback(plan: StitchPlan | null, paused: boolean): Playback {
  const length = plan?.stitches.length ?? 0;
  const [state, setState] = useState<PlaybackState>(() => initialPlayback(length));
  const [stop, setStop] = useState<StopNotice | null>(null);
  const [nextThread, setNextThread] = useState<string | null>(null);
  const latest = useRef(state);
  latest.current = state;

  useEffect(() => {
    setState((s) => ({ ...initialPlayback(length), speed: s.speed }));
    setStop(null);
  }, [plan, length]);

  // Pausing live calculation takes the plan away from under playback.
  useEffect(() => {
    if (paused) setState((s) => (s.playing ? { ...s, playing: false } : s));
  }, [paused]);

  useEffect(() => {
    if (!state.playing || !plan) return;
    let last = 0;
    let frame = requestAnimationFrame(function tick(now) {
      const seconds = last ? (now - last) / 1000 : 0;
      last = now;
      const next = advance(latest.current, plan.stitches, seconds);
      const notices = stepNotices(plan, next);
      if (notices.stop) setStop(notices.stop);
      if (notices.nextThread) setNextThread(notices.nextThread);
      latest.current = next.state;
      setState(next.state);
      if (next.state.playing) frame = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(frame);
  }, [state.playing, plan]);

  useEffect(() => {
    if (nextThread === null) return;
    const timer = setTimeout(() => setNextThread(null), COLOR_TOAST_MS);
    return () => clearTimeout(timer);
  }, [nextThread]);

  const set = (next: PlaybackState) => {
    setStop(null);
    latest.current = next;
    setState(next);
  };
  return {
    state,
    stop,
    nextThread,
    togglePlay: () => set(togglePlay(latest.current, length)),
    restart: () => set(seek({ ...latest.current, playing: false }, length, 0)),
    toEnd: () => set(seek({ ...latest.current, playing: false }, length, length)),
    stepBy: (by) => set(step(latest.current, length, by)),
    jump: (direction) => set(seek({ ...latest.current, playing: false }, length, plan ? jumpTarget(plan.stitches, latest.current.position, direction) : 0)),
    seek: (position) => set(seek(latest.current, length, position)),
    setSpeed: (speed) => set({ ...latest.current, speed }),
    resume: () => set({ ...latest.current, playing: latest.current.position < length, stoppedAt: -1, carry: 0 }),
  };
}
