import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';

afterEach(() => {
  vi.unstubAllGlobals();
});

async function gate(locale: string) {
  stubPage({ storage: new MemoryStorage({ 'hemforge.locale': locale }) });
  vi.resetModules();
  const module = await import('./TermsAcceptanceGate');
  return { module, html: renderToStaticMarkup(<module.TermsAcceptanceGate onAccept={() => {}} />) };
}

describe('the terms gate', () => {
  it.each<[string, { scrollHeight: number; clientHeight: number; scrollTop: number }, boolean]>([
    ['text that fits', { scrollHeight: 300, clientHeight: 300, scrollTop: 0 }, true],
    ['text two pixels taller than its area', { scrollHeight: 302, clientHeight: 300, scrollTop: 0 }, true],
    ['text 100 pixels taller, unscrolled', { scrollHeight: 400, clientHeight: 300, scrollTop: 0 }, false],
    ['a long text at its top', { scrollHeight: 2000, clientHeight: 460, scrollTop: 0 }, false],
    ['a long text 25 pixels short of its end', { scrollHeight: 2000, clientHeight: 460, scrollTop: 1515 }, false],
    ['a long text 24 pixels short of its end', { scrollHeight: 2000, clientHeight: 460, scrollTop: 1516 }, true],
  ])('counts the end as reached for %s: %s', async (_, area, reached) => {
    const { module } = await gate('en');
    expect(module.endReached(area)).toBe(reached);
  });

  it.each<[string, string, string, string]>([
    ['de', 'Lizenzbedingungen', '<h2>Lizenzbedingungen für Tessaryn</h2>', 'Bitte bis zum Ende lesen.'],
    ['en', 'Licence terms', '<h2>Licence terms for Tessaryn</h2><p><strong>This is a translation', 'Please read to the end.'],
    ['pl', 'Warunki licencji', '<h2>Licence terms for Tessaryn</h2>', ''],
  ])('in %s shows its title, the terms in the legal language, the hint and a disabled accept, and no way to close', async (locale, title, terms, hint) => {
    const { html } = await gate(locale);
    expect(html).toContain(`>${title}</h2>`);
    expect(html).toContain(terms);
    if (hint) expect(html).toContain(hint);
    expect(html).toMatch(/<button type="button" class="btn btn-primary" disabled="">/);
    expect(html).toContain('class="language-select"');
    expect(html).not.toContain('modal-close');
  });
});
