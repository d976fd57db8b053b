/**
 * The appearance: light, dark or following the system, applied to the page
 * (`data-theme` and `color-scheme` on the root) and to the native window, and
 * kept in step between windows "main" and "help" through storage events.
 * Also the status bar of tablet and phone hosts and the touch scroll reset.
 */
import { create } from 'zustand';
import { androidCall } from './android-road';
import { invokeIosPlugin } from './ios-road';
import { isAndroidDevice, isMobileDevice, isNativeHost } from './platform';

export type Appearance = 'light' | 'dark' | 'system';
export type ResolvedTheme = 'light' | 'dark';

const STORAGE_KEY = 'hemforge.appearance.v1';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function normalizeAppearance(value: unknown): Appearance {
  return value === 'light' || value === 'dark' || value === 'system' ? value : 'system';
}

function readStoredAppearance(): Appearance {
  try {
    return normalizeAppearance(globalThis.localStorage?.getItem(STORAGE_KEY));
  } catch {
    return 'system';
  }
}

export interface AppearanceState {
  appearance: Appearance;
  setAppearance(value: Appearance): void;
}

export const useAppearance = create<AppearanceState>()((set) => ({
  appearance: readStoredAppearance(),
  setAppearance(value) {
    const appearance = normalizeAppearance(value);
    try {
      globalThis.localStorage?.setItem(STORAGE_KEY, appearance);
    } catch {
      // The choice still applies to this page; other windows will not hear of it.
    }
    set({ appearance });
  },
}));

export function resolveTheme(appearance: Appearance, prefersDark: boolean): ResolvedTheme {
  if (appearance === 'system') return prefersDark ? 'dark' : 'light';
  return appearance;
}

function darkQuery(): MediaQueryList | undefined {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : undefined;
}

let themeRequest = 0;
let windowApi: Promise<typeof import('./framework-window')> | undefined;

/** Asks the native window to take the theme; the latest of several waiting requests wins. */
export async function setNativeWindowTheme(choice: Appearance, theme: ResolvedTheme): Promise<void> {
  const request = ++themeRequest;
  if (!isNativeHost()) return;
  if (isMobileDevice()) {
    await applyStatusBarTheme(choice, theme);
    return;
  }
  try {
    windowApi ??= import('./framework-window');
    const api = await windowApi;
    if (request !== themeRequest) return;
    await api.setCurrentWindowTheme(choice === 'system' ? null : theme);
  } catch {
    // The page's own theme is already applied; the window frame may lag.
  }
}

/** Starts the appearance sync for the page's life and applies the theme at once. */
export function startAppearanceSync(): void {
  let last = '';
  const query = darkQuery();
  const apply = () => {
    const choice = useAppearance.getState().appearance;
    const theme = resolveTheme(choice, query?.matches ?? false);
    const pair = `${choice}:${theme}`;
    if (pair === last) return;
    last = pair;
    const root = document.documentElement;
    root.dataset.theme = theme;
    root.style.colorScheme = theme;
    void setNativeWindowTheme(choice, theme);
  };
  apply();
  useAppearance.subscribe(apply);
  query?.addEventListener?.('change', apply);
  window.addEventListener('storage', (event: StorageEvent) => {
    // A null key means the other window cleared the storage.
    if (event.key !== STORAGE_KEY && event.key !== null) return;
    useAppearance.setState({ appearance: normalizeAppearance(event.key === null ? null : event.newValue) });
  });
}

export async function applyStatusBarHidden(hidden: boolean): Promise<void> {
  if (!isNativeHost() || !isMobileDevice()) return;
  try {
    if (isAndroidDevice()) await androidCall('setStatusBarHidden', { hidden });
    else await invokeIosPlugin('set_status_bar_hidden', { payload: { hidden } });
  } catch {
    // A host without a status bar control keeps its bar as it is.
  }
}

export async function applyStatusBarTheme(appearance: Appearance, theme: ResolvedTheme): Promise<void> {
  if (!isNativeHost() || !isMobileDevice()) return;
  try {
    if (isAndroidDevice()) await androidCall('setStatusBarTheme', { appearance, theme });
    else await invokeIosPlugin('set_status_bar_theme', { payload: { appearance, theme } });
  } catch {
    // As above: the page's theme stands even when the bar cannot follow.
  }
}

const KEYBOARD_SLACK_PX = 40;

/**
 * On touch-first devices the on-screen keyboard pushes the page up and the
 * browser does not always scroll it back; once the keyboard is down the page
 * returns to 0, 0.
 */
export function installTouchScrollReset(): void {
  const check = () => {
    const viewport = window.visualViewport;
    const keyboardDown = window.innerHeight - (viewport?.height ?? window.innerHeight) <= KEYBOARD_SLACK_PX;
    if (keyboardDown && (Math.abs(window.scrollX) > 0.5 || Math.abs(window.scrollY) > 0.5)) window.scrollTo(0, 0);
  };
  const checkNowAndLater = () => {
    check();
    setTimeout(check, 400);
  };
  window.addEventListener('scroll', check, { passive: true });
  window.visualViewport?.addEventListener('resize', checkNowAndLater);
  window.addEventListener('focusout', checkNowAndLater);
}
