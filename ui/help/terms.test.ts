import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';

afterEach(() => {
  vi.unstubAllGlobals();
});

async function load(items: Record<string, string> = {}) {
  const { storage } = stubPage({ storage: new MemoryStorage({ 'hemforge.locale': 'fr', ...items }) });
  vi.resetModules();
  return { terms: await import('./terms'), storage };
}

describe('terms of use acceptance', () => {
  it.each<[string, string]>([
    ['', '811c9dc5'],
    ['a', 'e40c292c'],
    ['foobar', 'bf9cf968'],
  ])('fnv1a32(%j) is %s', async (text, hash) => {
    const { terms } = await load();
    expect(terms.fnv1a32(text)).toBe(hash);
  });

  it.each<[string, string | undefined, boolean]>([
    ['nothing stored', undefined, true],
    ['not JSON', '{', true],
    ['a record of older terms', JSON.stringify({ hash: '00000000' }), true],
    ['a hash that is not text', JSON.stringify({ hash: 1 }), true],
  ])('acceptance is needed with %s', async (_, stored, needed) => {
    const { terms } = await load(stored === undefined ? {} : { 'tessaryn.eula.v1': stored });
    expect(terms.termsAcceptanceNeeded()).toBe(needed);
  });

  it('records hash, time, version and language, after which no acceptance is needed', async () => {
    const { terms, storage } = await load();
    terms.recordTermsAcceptance(terms.TERMS_TEXT, new Date('2026-01-05T10:00:00Z'));
    expect(JSON.parse(storage.getItem('tessaryn.eula.v1')!)).toEqual({
      hash: terms.fnv1a32(terms.TERMS_TEXT),
      acceptedAt: '2026-01-05T10:00:00.000Z',
      appVersion: '1.0.15',
      lang: 'fr',
    });
    expect(terms.termsAcceptanceNeeded()).toBe(false);
    expect(terms.termsAcceptanceNeeded(terms.TERMS_TEXT + ' changed')).toBe(true);
  });
});
