// Shift and Alt for hands without a keyboard: two latching buttons. One tap
// arms a modifier for the next gesture, a second tap within 400 ms locks it,
// and a tap on an armed or locked one turns it off. A modifier read during a
// gesture is spent at its release; a cancelled gesture leaves it armed.
import { createStore } from 'zustand/vanilla';

export type ModifierKey = 'shift' | 'alt';
export type ModifierMode = 'off' | 'once' | 'locked';

const DOUBLE_TAP_MS = 400;

export interface TouchModifierState {
  readonly mods: Readonly<Record<ModifierKey, ModifierMode>>;
  tap(key: ModifierKey, now?: number): void;
  /** The event's own Shift, or the latched button; reading a latched one spends it at the release. */
  shiftOn(event: { readonly shiftKey: boolean }): boolean;
  altOn(event: { readonly altKey: boolean }): boolean;
  releaseUsed(): void;
  discardUsed(): void;
}

export type TouchModifierStore = ReturnType<typeof createTouchModifiers>;

export function createTouchModifiers(clock: () => number = Date.now) {
  const used = new Set<ModifierKey>();
  let lastTap: { key: ModifierKey; time: number } | null = null;
  return createStore<TouchModifierState>()((set, get) => {
    const read = (key: ModifierKey, own: boolean) => {
      if (get().mods[key] !== 'off') used.add(key);
      return own || get().mods[key] !== 'off';
    };
    const setMode = (key: ModifierKey, mode: ModifierMode) => set({ mods: { ...get().mods, [key]: mode } });
    return {
      mods: { shift: 'off', alt: 'off' },
      tap: (key, now = clock()) => {
        const double = lastTap !== null && lastTap.key === key && now - lastTap.time < DOUBLE_TAP_MS;
        lastTap = double ? null : { key, time: now };
        if (double) return setMode(key, 'locked');
        setMode(key, get().mods[key] === 'off' ? 'once' : 'off');
      },
      shiftOn: (event) => read('shift', event.shiftKey),
      altOn: (event) => read('alt', event.altKey),
      releaseUsed: () => {
        const mods = { ...get().mods };
        for (const key of used) if (mods[key] === 'once') mods[key] = 'off';
        used.clear();
        set({ mods });
      },
      discardUsed: () => used.clear(),
    };
  });
}
