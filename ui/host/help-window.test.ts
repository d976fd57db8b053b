import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, fakeHost, stubPage } from './testing';

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('openHelpWindow', () => {
  async function loadHelpWindow(host?: ReturnType<typeof fakeHost>, nav: Partial<Navigator> = {}, appearance = 'system') {
    stubPage({
      storage: new MemoryStorage({ 'hemforge.locale': 'en', 'hemforge.appearance.v1': appearance }),
      navigator: nav,
      internals: host?.internals,
    });
    vi.resetModules();
    return (await import('./help-window')).openHelpWindow;
  }

  it('falls back outside the host and on a tablet without asking anything', async () => {
    const fallback = vi.fn();
    await (await loadHelpWindow())(fallback);
    const host = fakeHost();
    await (await loadHelpWindow(host, { userAgent: 'iPad', platform: 'iPad' }))(fallback);
    expect(fallback).toHaveBeenCalledTimes(2);
    expect(host.calls).toEqual([]);
  });

  it('focuses an open manual window and creates no second one', async () => {
    const host = fakeHost({ 'plugin:window|get_all_windows': () => ['main', 'help'], 'plugin:window|set_focus': () => null });
    const fallback = vi.fn();
    await (await loadHelpWindow(host))(fallback);
    expect(host.calls).toEqual([
      { command: 'plugin:window|get_all_windows', args: {} },
      { command: 'plugin:window|set_focus', args: { label: 'help' } },
    ]);
    expect(fallback).not.toHaveBeenCalled();
  });

  it.each<[string, Record<string, unknown>]>([
    ['system', {}],
    ['light', { theme: 'light' }],
  ])('creates the window in the %s appearance', async (appearance, theme) => {
    const host = fakeHost({ 'plugin:window|get_all_windows': () => ['main'], 'plugin:webview|create_webview_window': () => null });
    await (await loadHelpWindow(host, {}, appearance))(() => {});
    expect(host.calls[1]).toEqual({
      command: 'plugin:webview|create_webview_window',
      args: {
        options: {
          label: 'help',
          url: 'index.html?help=1',
          title: 'Tessaryn — Manual',
          width: 980,
          height: 900,
          minWidth: 560,
          minHeight: 420,
          resizable: true,
          ...theme,
        },
      },
    });
  });

  it('falls back when the window cannot be created', async () => {
    const host = fakeHost({
      'plugin:window|get_all_windows': () => [],
      'plugin:webview|create_webview_window': () => {
        throw 'window creation failed';
      },
    });
    const fallback = vi.fn();
    await (await loadHelpWindow(host))(fallback);
    expect(fallback).toHaveBeenCalledTimes(1);
  });
});
