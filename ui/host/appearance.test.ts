import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, fakeHost, settle, stubPage } from './testing';

type AppearanceModule = typeof import('./appearance');

/** A window with a controllable dark-preference query, and the host when given. */
function fakeWindow(prefersDark: boolean, internals?: unknown) {
  const target = new EventTarget();
  const query = Object.assign(new EventTarget(), { matches: prefersDark, media: '(prefers-color-scheme: dark)' });
  const win = Object.assign(target, {
    matchMedia: () => query,
    __TSR_INTERNALS__: internals,
  });
  return {
    win,
    setDark(dark: boolean) {
      query.matches = dark;
      query.dispatchEvent(new Event('change'));
    },
  };
}

async function loadAppearance(options: { stored?: string; prefersDark?: boolean; host?: ReturnType<typeof fakeHost>; navigator?: Partial<Navigator> }) {
  const storage = new MemoryStorage(options.stored === undefined ? {} : { 'hemforge.appearance.v1': options.stored });
  const { root } = stubPage({ storage, navigator: options.navigator });
  const page = fakeWindow(options.prefersDark ?? false, options.host?.internals);
  vi.stubGlobal('window', page.win);
  vi.resetModules();
  const module: AppearanceModule = await import('./appearance');
  return { module, root, storage, page };
}

const setThemeCalls = (host: ReturnType<typeof fakeHost>) =>
  host.calls.filter((call) => call.command === 'plugin:window|set_theme').map((call) => call.args);

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('stored appearance', () => {
  it.each<[string | undefined, string]>([
    [undefined, 'system'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['blue', 'system'],
    ['', 'system'],
    ['Dark', 'system'],
  ])('%j reads as %s', async (stored, expected) => {
    const { module } = await loadAppearance({ stored });
    expect(module.useAppearance.getState().appearance).toBe(expected);
  });

  it('writes the normalised choice', async () => {
    const { module, storage } = await loadAppearance({});
    module.useAppearance.getState().setAppearance('nonsense' as never);
    expect(storage.getItem('hemforge.appearance.v1')).toBe('system');
    module.useAppearance.getState().setAppearance('light');
    expect(storage.getItem('hemforge.appearance.v1')).toBe('light');
  });
});

describe('appearance sync', () => {
  it('applies "system" with a dark preference to the page and lets the window follow the system', async () => {
    const host = fakeHost({ 'plugin:window|set_theme': () => null });
    const { module, root, page } = await loadAppearance({ prefersDark: true, host });
    module.startAppearanceSync();
    expect(root.dataset.theme).toBe('dark');
    expect(root.style.colorScheme).toBe('dark');
    await vi.waitFor(() => expect(setThemeCalls(host)).toEqual([{ value: null }]));

    page.setDark(false);
    expect(root.dataset.theme).toBe('light');
    await vi.waitFor(() => expect(setThemeCalls(host)).toEqual([{ value: null }, { value: null }]));
  });

  it('sends only the latest of several changes made before the window interface loaded', async () => {
    const host = fakeHost({ 'plugin:window|set_theme': () => null });
    const { module, root } = await loadAppearance({ stored: 'system', host });
    module.startAppearanceSync();
    module.useAppearance.getState().setAppearance('light');
    module.useAppearance.getState().setAppearance('dark');
    expect(root.dataset.theme).toBe('dark');
    await vi.waitFor(() => expect(setThemeCalls(host)).toEqual([{ value: 'dark' }]));
  });

  it('ignores a failing native theme and asks nothing outside the host', async () => {
    const host = fakeHost({
      'plugin:window|set_theme': () => {
        throw 'not allowed';
      },
    });
    const { module, root } = await loadAppearance({ stored: 'light', host });
    module.startAppearanceSync();
    await settle(30);
    expect(root.dataset.theme).toBe('light');

    const outside = await loadAppearance({ stored: 'dark' });
    outside.module.startAppearanceSync();
    expect(outside.root.dataset.theme).toBe('dark');
  });

  it('follows a choice made in the other window without writing storage again', async () => {
    const { module, root, storage, page } = await loadAppearance({ stored: 'dark' });
    module.startAppearanceSync();
    const storageEvent = (key: string | null, newValue: string | null) =>
      page.win.dispatchEvent(Object.assign(new Event('storage'), { key, newValue }));

    storageEvent('hemforge.appearance.v1', 'light');
    expect(root.dataset.theme).toBe('light');
    storageEvent('hemforge.locale', 'dark');
    expect(module.useAppearance.getState().appearance).toBe('light');
    // The other window cleared the storage.
    storageEvent(null, null);
    expect(module.useAppearance.getState().appearance).toBe('system');
    expect(storage.writes).toBe(0);
  });

  it('on a tablet host sends the theme to the status bar instead of the window', async () => {
    const host = fakeHost({ 'plugin:android|call': () => null });
    const { module } = await loadAppearance({
      stored: 'dark',
      host,
      navigator: { userAgent: 'Mozilla/5.0 (Linux; Android 14)', maxTouchPoints: 5 },
    });
    module.startAppearanceSync();
    await module.applyStatusBarHidden(true);
    await vi.waitFor(() =>
      expect(host.calls.map((call) => call.args)).toEqual([
        { method: 'setStatusBarTheme', payload: { appearance: 'dark', theme: 'dark' } },
        { method: 'setStatusBarHidden', payload: { hidden: true } },
      ]),
    );
  });
});

describe('touch scroll reset', () => {
  function touchWindow(innerHeight: number, viewportHeight: number | null) {
    const win = Object.assign(new EventTarget(), {
      innerHeight,
      scrollX: 0,
      scrollY: 120,
      visualViewport: viewportHeight === null ? undefined : Object.assign(new EventTarget(), { height: viewportHeight }),
      scrollTo: vi.fn(),
    });
    vi.stubGlobal('window', win);
    return win;
  }

  it.each<[string, number, number | null, number]>([
    ['keyboard down', 800, 790, 1],
    ['keyboard up', 800, 500, 0],
    ['no visual viewport', 800, null, 1],
  ])('scrolls back on scroll with the %s', async (_, inner, viewport, scrolls) => {
    const { module } = await loadAppearance({});
    const win = touchWindow(inner, viewport);
    module.installTouchScrollReset();
    win.dispatchEvent(new Event('scroll'));
    expect(win.scrollTo).toHaveBeenCalledTimes(scrolls);
  });

  it('checks at once and 400 ms after a focusout', async () => {
    vi.useFakeTimers();
    const { module } = await loadAppearance({});
    const win = touchWindow(800, 800);
    module.installTouchScrollReset();
    win.dispatchEvent(new Event('focusout'));
    expect(win.scrollTo).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(400);
    expect(win.scrollTo).toHaveBeenCalledTimes(2);
    vi.useRealTimers();
  });
});
