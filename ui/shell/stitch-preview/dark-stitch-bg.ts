// The stitch-file preview's background choice, kept across windows and
// starts in web storage as "1" (dark) or "0". Dark is the default, as thread
// colours read best on it; a page without storage keeps the choice per mount.
import { useState } from 'react';

export const DARK_STITCH_BG_KEY = 'hemforge.darkStitchBg';

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readDarkStitchBg(store: Storage | null = storage()): boolean {
  return store?.getItem(DARK_STITCH_BG_KEY) !== '0';
}

export function writeDarkStitchBg(on: boolean, store: Storage | null = storage()): void {
  try {
    store?.setItem(DARK_STITCH_BG_KEY, on ? '1' : '0');
  } catch {
    // A full or refused storage only loses the choice for the next start.
  }
}

export function useDarkStitchBg(): [boolean, (on: boolean) => void] {
  const [dark, setDark] = useState(() => readDarkStitchBg());
  return [
    dark,
    (on) => {
      writeDarkStitchBg(on);
      setDark(on);
    },
  ];
}
