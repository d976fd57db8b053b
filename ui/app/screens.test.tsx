import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';
import { hasCatalogue } from '../messages/testing/catalogue';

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

  it.runIf(hasCatalogue('de'))('is German with a stored German choice', async () => {
    const { StartupScreen } = await loadScreens('de');
    expect(renderToStaticMarkup(<StartupScreen />)).toContain('<p>App wird gestartet …</p>');
  });
});

describe('CrashScreen', () => {
  it('shows the texts in order with the error message under the details', async () => {
    const { CrashScreen } = await loadScreens('en');
    const html = renderToStaticMarkup(<CrashScreen error={new Error('Failed to fetch <App>')} />);
    expect(html).toBe(
      '<div class="crash-screen" role="alert"><div class="crash-box">' +
        '<h1>Something went wrong</h1>' +
        '<p>The program could not continue to display. This usually happens after an update, when the browser still has parts of the previous version cached.</p>' +
        '<p class="hint">Your work was saved before the error and should be back after reloading.</p>' +
        '<button type="button" class="btn btn-primary">Reload</button>' +
        '<details><summary>Technical details</summary><pre>Failed to fetch &lt;App&gt;</pre></details>' +
        '</div></div>',
    );
  });
});
