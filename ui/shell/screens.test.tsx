import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, fakeHost, stubPage } from './testing';

async function loadScreens(locale = 'en') {
  stubPage({ storage: new MemoryStorage({ 'hemforge.locale': locale }) });
  vi.resetModules();
  const [{ StartupScreen }, { CrashScreen }] = await Promise.all([import('./StartupScreen'), import('./CrashBoundary')]);
  return { StartupScreen, CrashScreen };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('StartupScreen', () => {
  it.each<[string, { restoring?: boolean; retry?: boolean }, RegExp]>([
    ['starting', {}, /aria-busy="true".*role="status"><span class="work-busy-spin" aria-hidden="true"><\/span><p>Starting the app …<\/p><\/div>/],
    ['restoring', { restoring: true }, /role="status"><span class="work-busy-spin".*<p>Restoring open projects …<\/p>/],
    ['failed', { restoring: true, retry: true }, /aria-busy="false".*role="alert"><p>The projects could not finish loading\. .*<\/p><button type="button" class="btn">Try again<\/button>/],
  ])('%s', async (_, props, markup) => {
    const { StartupScreen } = await loadScreens();
    const html = renderToStaticMarkup(<StartupScreen restoring={props.restoring} onRetry={props.retry ? () => {} : undefined} />);
    expect(html).toMatch(/^<main class="startup-screen" aria-busy="(true|false)"><strong class="startup-brand">Tessaryn<\/strong>/);
    expect(html).toMatch(markup);
    if (props.retry) expect(html).not.toContain('work-busy-spin');
  });

  it('is German with a stored German choice', async () => {
    const { StartupScreen } = await loadScreens('de');
    expect(renderToStaticMarkup(<StartupScreen />)).toContain('<p>App wird gestartet …</p>');
  });
});

describe('CrashScreen', () => {
  it('shows the texts in order with the error message under the details', async () => {
    const { CrashScreen } = await loadScreens('de');
    const html = renderToStaticMarkup(<CrashScreen error={new Error('Failed to fetch <App>')} />);
    expect(html).toBe(
      '<div class="crash-screen" role="alert"><div class="crash-box">' +
        '<h1>Etwas ist schiefgelaufen</h1>' +
        '<p>Das Programm konnte nicht weiter angezeigt werden. Das passiert meist nach einer Aktualisierung, wenn der Browser noch Teile der alten Fassung im Zwischenspeicher hat.</p>' +
        '<p class="hint">Deine Arbeit wurde vor dem Fehler gesichert und sollte nach dem Neuladen wieder da sein.</p>' +
        '<button type="button" class="btn btn-primary">Neu laden</button>' +
        '<details><summary>Technische Angaben</summary><pre>Failed to fetch &lt;App&gt;</pre></details>' +
        '</div></div>',
    );
  });
});

describe('page helpers', () => {
  it.each<[string, boolean]>([
    ['?help', true],
    ['?help=1', true],
    ['?help=', true],
    ['?x=1&help=0', true],
    ['?helper=1', false],
    ['', false],
  ])('isHelpView(%j) is %s', async (search, expected) => {
    const { isHelpView } = await import('./page-helpers');
    expect(isHelpView(search)).toBe(expected);
  });

  it('makes version-4 UUIDs with and without the native generator', async () => {
    const { randomUuid } = await import('./page-helpers');
    const form = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    expect(randomUuid()).toMatch(form);
    vi.stubGlobal('crypto', { getRandomValues: (bytes: Uint8Array) => bytes.fill(0xff) });
    expect(randomUuid()).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    vi.stubGlobal('crypto', undefined);
    vi.spyOn(Math, 'random').mockReturnValue(0);
    expect(randomUuid()).toBe('00000000-0000-4000-8000-000000000000');
    vi.restoreAllMocks();
  });

  it.each<[number, number]>([
    [-1, 0],
    [0.5, 0.5],
    [3, 1],
  ])('clamp(%d, 0, 1) is %d', async (value, expected) => {
    const { clamp } = await import('./page-helpers');
    expect(clamp(value, 0, 1)).toBe(expected);
  });

  it('keeps NaN and converts angles', async () => {
    const { clamp, degToRad, radToDeg } = await import('./page-helpers');
    expect(clamp(Number.NaN, 0, 1)).toBeNaN();
    expect(degToRad(180)).toBe(Math.PI);
    expect(radToDeg(Math.PI / 2)).toBe(90);
  });
});

describe('openHelpWindow', () => {
  async function loadHelpWindow(host?: ReturnType<typeof fakeHost>, nav: Partial<Navigator> = {}, appearance = 'system') {
    stubPage({
      storage: new MemoryStorage({ 'hemforge.locale': 'de', 'hemforge.appearance.v1': appearance }),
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
          title: 'Tessaryn — Handbuch',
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
