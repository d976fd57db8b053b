import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { fillProvider } from '../../help/legal-provider';
import { LEGAL_TABS, legalDocument, legalLanguage } from '../../help/legal-texts';
import { AboutDialog } from './AboutDialog';

describe('the about dialog', () => {
  it('shows the version and the four legal tabs, opening on the rendered legal notice', () => {
    const html = renderToStaticMarkup(<AboutDialog onClose={() => {}} />);
    expect(html).toContain('Version 1.0.15');
    const tabs = [...html.matchAll(/role="tab"[^>]*aria-selected="(true|false)"[^>]*>([^<]+)</g)].map((m) => [m[2], m[1]]);
    expect(tabs).toEqual([
      ['Legal notice', 'true'],
      ['Privacy', 'false'],
      ['Licence terms', 'false'],
      ['Third-party licences', 'false'],
    ]);
    expect(html).toMatch(/role="tabpanel"[^>]*><h2>Legal notice<\/h2><p><strong>This is a translation/);
  });

  it.each<[string, 'de' | 'en']>([
    ['de', 'de'],
    ['en', 'en'],
    ['es', 'en'],
    ['fr', 'en'],
    ['pl', 'en'],
  ])('in the %s interface shows the %s documents', (locale, lang) => {
    expect(legalLanguage(locale)).toBe(lang);
  });

  it('has each document in its structure: a title, the translation line in English, the same notices in both', () => {
    const titles = { de: ['Impressum', 'Datenschutzerklärung', 'Lizenzbedingungen'], en: ['Legal notice', 'Privacy statement', 'Licence terms'] };
    for (const lang of ['de', 'en'] as const) {
      LEGAL_TABS.slice(0, 3).forEach((id, index) => {
        const text = legalDocument(id, lang);
        expect(text.startsWith(`# ${titles[lang][index]}`)).toBe(true);
        expect(text.includes('only the German version is legally binding')).toBe(lang === 'en');
        expect(text).not.toContain('{{');
      });
    }
    expect(legalDocument('thirdParty', 'de')).toBe(legalDocument('thirdParty', 'en'));
    expect(legalDocument('thirdParty', 'en')).toContain('Licensed under the terms of the zlib license.');
  });

  it('names the provider and takes address, contact and VAT number from the distributor, or says the distributor supplies them', () => {
    const notice = '## Provider\n\n{{provider}}\n\n## Contact\n\n{{contact}}\n\n## VAT\n\n{{vatId}}\n';
    const bare = fillProvider(notice, 'en', null);
    expect(bare).toContain('Fernwald Studio  \nThe postal address is supplied by the distributor of this build.');
    expect(bare).toContain('The VAT identification number is supplied by the distributor of this build.');
    const given = fillProvider(notice, 'de', { address: ['Weg 1', '12345 Ort'], contact: ['E-Mail: a@b.example'], vatId: 'DE000' });
    expect(given).toContain('Fernwald Studio  \nWeg 1  \n12345 Ort\n');
    expect(given).toContain('E-Mail: a@b.example');
    expect(given).toContain('DE000');
    expect(given).not.toContain('Vertreiber');
  });
});
