import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';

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
