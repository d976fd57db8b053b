import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../../host/testing';
import { hasCatalogue, textsOf } from '../../messages/testing/catalogue';

/** Fresh modules against a page whose stored language is `locale`, as at page load. */
async function loadDialog(locale: string) {
  const page = stubPage({ storage: new MemoryStorage({ 'hemforge.locale': locale }) });
  vi.resetModules();
  const [{ SettingsDialog }, { chooseLanguage }, i18n] = await Promise.all([
    import('./SettingsDialog'),
    import('../../controls/LanguageSelect'),
    import('../../messages/i18n'),
  ]);
  const render = () => renderToStaticMarkup(<SettingsDialog onClose={() => {}} />);
  return { render, chooseLanguage, i18n, ...page };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the language choice of the settings dialog', () => {
  it('comes first, lists the five languages in their own names and shows the current one', async () => {
    const { render, i18n } = await loadDialog('fr');
    const html = render();
    const heading = `<span class="field-label-text">${i18n.translate('settings.language')}</span>`;
    expect(html.indexOf(heading)).toBeGreaterThan(0);
    expect(html.indexOf(heading)).toBeLessThan(html.indexOf(`<span class="field-label-text">${i18n.translate('settings.appearance')}</span>`));
    const options = [...html.matchAll(/<option value="([a-z]+)" lang="\1"( selected="")?>([^<]+)<\/option>/g)];
    expect(options.map((m) => [m[1], m[3]])).toEqual([
      ['de', 'Deutsch'],
      ['en', 'English'],
      ['es', 'Español'],
      ['fr', 'Français'],
      ['pl', 'Polski'],
    ]);
    expect(options.filter((m) => m[2]).map((m) => m[1])).toEqual(['fr']);
  });

  it('switches the interface, stores the choice and tells the views that draw again', async () => {
    const { chooseLanguage, i18n, storage, root } = await loadDialog('de');
    const notified: string[] = [];
    i18n.localeStore.subscribe((state) => notified.push(state.locale));
    expect(chooseLanguage('pl')).toBe('pl');
    expect([i18n.currentLocale, root.lang, storage.getItem('hemforge.locale')]).toEqual(['pl', 'pl', 'pl']);
    expect(notified).toEqual(['pl']);
  });

  it('ignores a value that is not one of the five languages', async () => {
    const { chooseLanguage, i18n, storage } = await loadDialog('de');
    expect(chooseLanguage('it')).toBeNull();
    expect(i18n.currentLocale).toBe('de');
    expect(storage.getItem('hemforge.locale')).toBe('de');
  });

  it.runIf(hasCatalogue('de') && hasCatalogue('pl'))('draws its texts in Polish after a switch from German', async () => {
    const { render, chooseLanguage } = await loadDialog('de');
    const [german, polish] = [textsOf('de'), textsOf('pl')];
    expect(render()).toContain(`<span class="field-label-text">${german.get('settings.language')}</span>`);
    chooseLanguage('pl');
    const html = render();
    expect(html).toContain(`<h2 class="modal-title">${polish.get('settings.title')}</h2>`);
    expect(html).toContain(`<span class="field-label-text">${polish.get('settings.appearance')}</span>`);
  });
});
