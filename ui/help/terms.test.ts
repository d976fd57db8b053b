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
    ['abc', '1a47e90b'],
    ['foobar', 'bf9cf968'],
    // One step per UTF-16 unit: over the two UTF-8 bytes of ä it would be 199de0e2.
    ['ä', '610b5af3'],
    // Outside the first plane a character is its two surrogate units.
    ['😀', 'cb31c4b8'],
  ])('termsHash(%j) is %s', async (text, hash) => {
    const { terms } = await load();
    expect(terms.termsHash(text)).toBe(hash);
  });

  it.each<[string, string | undefined, boolean]>([
    ['nothing stored', undefined, true],
    ['not JSON', '{', true],
    ['JSON that is not an object', '"text"', true],
    ['a record of older terms', JSON.stringify({ hash: '00000000', acceptedAt: '2026-01-01T00:00:00.000Z' }), true],
    ['a hash that is not text', JSON.stringify({ hash: 12345678, acceptedAt: '2026-01-01T00:00:00.000Z' }), true],
    ['no time of acceptance', 'CURRENT-NO-TIME', true],
    ['the current hash, no version and a language that is not text', 'CURRENT', false],
  ])('acceptance is needed with %s: %s', async (_, stored, needed) => {
    const probe = await load();
    const current = probe.terms.termsHash(probe.terms.termsOfUseText());
    const value =
      stored === 'CURRENT'
        ? JSON.stringify({ hash: current, acceptedAt: '2026-01-01T00:00:00.000Z', lang: 5 })
        : stored === 'CURRENT-NO-TIME'
          ? JSON.stringify({ hash: current })
          : stored;
    const { terms } = await load(value === undefined ? {} : { 'tessaryn.eula.v1': value });
    expect(terms.termsAcceptanceNeeded()).toBe(needed);
  });

  it('reads a stored record, taking version and language only when they are texts', async () => {
    const { terms } = await load({ 'tessaryn.eula.v1': JSON.stringify({ hash: 'abcd1234', acceptedAt: 'x', appVersion: 3, lang: 'de', extra: 1 }) });
    expect(terms.readTermsAcceptance()).toEqual({ hash: 'abcd1234', acceptedAt: 'x', appVersion: '', lang: 'de' });
  });

  it('records the hash of the German terms, time, version and legal language, after which no acceptance is needed', async () => {
    const { terms, storage } = await load();
    terms.storeTermsAcceptance('1.0.15', '2026-01-05T10:00:00.000Z', 'en');
    const german = terms.termsOfUseText();
    expect(german).toMatch(/^# Lizenzbedingungen/);
    expect(JSON.parse(storage.getItem('tessaryn.eula.v1')!)).toEqual({
      hash: terms.termsHash(german),
      acceptedAt: '2026-01-05T10:00:00.000Z',
      appVersion: '1.0.15',
      lang: 'en',
    });
    expect(terms.termsAcceptanceNeeded()).toBe(false);
    // One character more in the German terms asks again.
    expect(terms.termsAcceptanceNeeded(german + '.')).toBe(true);
  });

  it('keeps the page going when storage refuses the record', async () => {
    const { terms, storage } = await load();
    storage.failing = true;
    expect(() => terms.storeTermsAcceptance('1.0.15', '2026-01-05T10:00:00.000Z', 'de')).not.toThrow();
    expect(terms.termsAcceptanceNeeded()).toBe(true);
  });
});

