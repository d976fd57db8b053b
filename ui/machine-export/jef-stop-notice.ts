// The notice before machine stops go into a JEF file: machines that read
// JEF may merge neighbouring blocks of one thread colour and so skip a stop,
// so the user is asked first. One notice serves the whole window (design and
// stitch-file exports alike); one request waits at a time, and "never again"
// is remembered in web storage.
import { createStore } from 'zustand/vanilla';
import type { JefStopNoticeState } from '../window/export-questions';

export type { JefStopNoticeState };

export const JEF_STOPS_HIDDEN_KEY = 'tessaryn.jefStops.hidden';

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// Storage that refuses (private windows, a full quota) counts as "not hidden".
function readHidden(store: () => Storage | null): boolean {
  try {
    return store()?.getItem(JEF_STOPS_HIDDEN_KEY) === '1';
  } catch {
    return false;
  }
}

function writeHidden(store: () => Storage | null): void {
  try {
    store()?.setItem(JEF_STOPS_HIDDEN_KEY, '1');
  } catch {
    // The choice still holds in memory until the program ends.
  }
}

export function createJefStopNotice(store: () => Storage | null = storage) {
  let waiting: ((proceed: boolean) => void) | null = null;
  let hidden: boolean | null = null;
  const isHidden = () => (hidden ??= readHidden(store));
  return createStore<JefStopNoticeState>()((set) => ({
    open: false,
    request: (format, plan) => {
      if (waiting) return Promise.resolve(false);
      const concerned = format === 'jef' || format === 'all';
      if (isHidden() || !concerned || !plan.stitches.some((c) => c.cmd === 'stop')) return Promise.resolve(true);
      set({ open: true });
      return new Promise<boolean>((resolve) => {
        waiting = resolve;
      });
    },
    dismiss: (proceed, neverAgain = false) => {
      if (proceed && neverAgain) {
        hidden = true;
        writeHidden(store);
      }
      const answer = waiting;
      waiting = null;
      set({ open: false });
      answer?.(proceed);
    },
  }));
}

export type JefStopNotice = ReturnType<typeof createJefStopNotice>;
