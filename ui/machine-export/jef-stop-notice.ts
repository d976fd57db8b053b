// The notice before machine stops go into a JEF file: its machines read a
// stop as a colour change, so the user is asked first. One request waits at
// a time; "never again" is remembered in web storage.
import { createStore } from 'zustand/vanilla';
import type { StitchPlan } from '../model/plan';

export const JEF_STOPS_HIDDEN_KEY = 'tessaryn.jefStops.hidden';

export interface JefStopNoticeState {
  /** The notice is shown and a request waits for its answer. */
  readonly open: boolean;
  /**
   * Whether the export of `format` ("all" for every format) may go on:
   * false at once while another request waits; true at once when the
   * notice is turned off, for another format or for a plan without stops;
   * otherwise the answer the user gives.
   */
  request(format: string, plan: Pick<StitchPlan, 'stitches'>): Promise<boolean>;
  dismiss(proceed: boolean, neverAgain: boolean): void;
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function createJefStopNotice(store: () => Storage | null = storage) {
  let waiting: ((proceed: boolean) => void) | null = null;
  return createStore<JefStopNoticeState>()((set) => ({
    open: false,
    request: (format, plan) => {
      if (waiting) return Promise.resolve(false);
      const hidden = store()?.getItem(JEF_STOPS_HIDDEN_KEY) === '1';
      const concerned = format === 'jef' || format === 'all';
      if (hidden || !concerned || !plan.stitches.some((c) => c.cmd === 'stop')) return Promise.resolve(true);
      set({ open: true });
      return new Promise<boolean>((resolve) => {
        waiting = resolve;
      });
    },
    dismiss: (proceed, neverAgain) => {
      if (neverAgain) store()?.setItem(JEF_STOPS_HIDDEN_KEY, '1');
      const answer = waiting;
      waiting = null;
      set({ open: false });
      answer?.(proceed);
    },
  }));
}

export type JefStopNotice = ReturnType<typeof createJefStopNotice>;
