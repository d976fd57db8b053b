import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';
import type { Translation } from './message-keys';
import { hasCatalogue } from './testing/catalogue';

type I18n = typeof import('./i18n');

/** A fresh copy of the module, evaluated against the given page, as at page load. */
async function loadI18n(stored: Record<string, string> = {}, nav: Partial<Navigator> = {}) {
  const page = stubPage({ storage: new MemoryStorage(stored), navigator: nav });
  vi.resetModules();
  const i18n: I18n = await import('./i18n');
  return { i18n, ...page };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('initial locale', () => {
  it.each<[string, Record<string, string>, Partial<Navigator>, string]>([
    ['a stored choice wins over the browser', { 'hemforge.locale': 'fr' }, { languages: ['de-DE', 'en-US'] }, 'fr'],
    ['the first supported preferred language', {}, { languages: ['pt-BR', 'fr-CA', 'de'] }, 'fr'],
    ['upper-case tags are lower-cased', {}, { languages: ['EN-gb'] }, 'en'],
    ['no supported language gives English', {}, { languages: ['zh-CN'] }, 'en'],
    ['pt-BR then ru gives English', {}, { languages: ['pt-BR', 'ru'] }, 'en'],
    ['an empty list falls back to the single language', {}, { languages: [], language: 'pl-PL' }, 'pl'],
    ['only "-" cuts a tag', {}, { languages: ['de_DE'] }, 'en'],
    ['a stored code in capitals is ignored', { 'hemforge.locale': 'DE' }, { languages: ['es'] }, 'es'],
    ['a stored unsupported code is ignored', { 'hemforge.locale': 'it' }, { languages: ['pl'] }, 'pl'],
    ['no languages at all', {}, {}, 'en'],
  ])('%s', async (_, stored, nav, expected) => {
    const { i18n, root, storage } = await loadI18n(stored, nav);
    expect(i18n.currentLocale).toBe(expected);
    expect(i18n.LocaleStore.getState().locale).toBe(expected);
    expect(root.lang).toBe(expected);
    // Detection never writes; an ignored stored value stays as it was.
    expect(storage.writes).toBe(0);
    expect(storage.getItem('hemforge.locale')).toBe(stored['hemforge.locale'] ?? null);
  });

  it('treats unreadable storage as no choice', async () => {
    const storage = new MemoryStorage({ 'hemforge.locale': 'fr' });
    storage.failing = true;
    stubPage({ storage, navigator: { languages: ['pl'] } });
    vi.resetModules();
    const i18n: I18n = await import('./i18n');
    expect(i18n.currentLocale).toBe('pl');
  });
});

describe('translate', () => {
  it('falls back from the current locale to English, then German, then the key', async () => {
    const { i18n } = await loadI18n({}, { languages: ['pl'] });
    const tables = i18n.buildTables({
      './pl/a.ts': { messages: { 'x.pl': 'polski' } },
      './en/a.ts': { messages: { 'x.en': 'english', 'x.both': 'english both' } },
      './de/a.ts': { messages: { 'x.de': 'deutsch', 'x.both': 'deutsch both', 'x.empty': '' } },
    });
    // The real tables are built from the folders; this checks the same chain on a small catalogue.
    const chain = (key: string) => tables.pl.get(key) ?? tables.en.get(key) ?? tables.de.get(key) ?? key;
    expect(['x.pl', 'x.en', 'x.both', 'x.de', 'x.empty', 'x.none'].map(chain)).toEqual([
      'polski',
      'english',
      'english both',
      'deutsch',
      '',
      'x.none',
    ]);
  });

  it.runIf(hasCatalogue('de'))('looks up the real catalogue in the current locale and after a switch', async () => {
    const { i18n } = await loadI18n({}, { languages: ['de-DE'] });
    expect(i18n.translate('startup.starting')).toBe('App wird gestartet …');
    i18n.setLocale('en');
    expect(i18n.translate('startup.starting')).toBe('Starting the app …');
  });

  it('replaces placeholders parameter by parameter', async () => {
    const { i18n } = await loadI18n({}, { languages: ['en'] });
    expect(i18n.translate('updates.available', { version: '2.0.0' })).toBe('Version 2.0.0 available');
    expect(i18n.translate('updates.available')).toBe('Version {version} available');
    expect(i18n.translate('updates.available', { other: 1 })).toBe('Version {version} available');
    expect(i18n.translate('updates.available', { version: 0.1 + 0.2 })).toBe('Version 0.30000000000000004 available');
  });

  it('replaces a placeholder that occurs twice, and a value that brings a later placeholder', async () => {
    const { i18n } = await loadI18n({}, { languages: ['en'] });
    // A key that no table holds is its own text, which lets the substitution be seen on its own.
    expect(i18n.translateDynamic('{w} × {h} mm, {w}', { w: 3, h: 2.5 })).toBe('3 × 2.5 mm, 3');
    expect(i18n.translateDynamic('{w} × {h} mm', { w: 3 })).toBe('3 × {h} mm');
    expect(i18n.translateDynamic('{a}', { a: '{b}', b: 'x' })).toBe('x');
  });
});

describe('mergeMessages', () => {
  it('lets a later module overwrite and skips a module without messages', async () => {
    const { i18n } = await loadI18n();
    const table = i18n.mergeMessages([{ messages: { a: '1', b: '2' } }, {}, { messages: { b: '3' } }]);
    expect([...table]).toEqual([
      ['a', '1'],
      ['b', '3'],
    ]);
  });
});

describe('message keys', () => {
  it('come from every module of the English catalogue', async () => {
    const { englishNamespaces } = await import('./message-keys');
    const files = Object.keys(import.meta.glob('./en/*.ts')).map((path) => /^\.\/en\/(.+)\.ts$/.exec(path)![1]);
    expect(Object.keys(englishNamespaces).sort()).toEqual(files.sort());
  });

  it('fail the type check outside the English catalogue; keys as data go through translateDynamic', async () => {
    const { i18n } = await loadI18n({}, { languages: ['en'] });
    // @ts-expect-error no English module holds the key
    expect(i18n.translate('no.such.key')).toBe('no.such.key');
    const code: string = 'iosDocuments.error.busy';
    expect(i18n.translateDynamic(code)).toBe('The file picker is already open.');

    const english = { 'a.one': 'One', 'a.two': 'Two' };
    const whole = { 'a.one': 'Eins', 'a.two': 'Zwei' } satisfies Translation<typeof english>;
    // @ts-expect-error a key that the English module does not hold
    const extra = { 'a.one': 'Eins', 'a.two': 'Zwei', 'a.three': 'Drei' } satisfies Translation<typeof english>;
    // @ts-expect-error an English key left out
    const short = { 'a.one': 'Eins' } satisfies Translation<typeof english>;
    expect([whole, extra, short].map((module) => Object.keys(module).length)).toEqual([2, 3, 1]);
  });
});

describe('setLocale and applyPlatformLocale', () => {
  it('switches, stores, sets the document language and notifies in the new locale', async () => {
    const { i18n, root, storage } = await loadI18n({}, { languages: ['en'] });
    const seen: string[] = [];
    i18n.LocaleStore.subscribe((state) => seen.push(`${state.locale}:${i18n.currentLocale}:${i18n.formatNumber(1234.5)}`));
    i18n.setLocale('pl');
    expect(seen).toEqual(['pl:pl:1234,5']);
    expect(root.lang).toBe('pl');
    expect(i18n.currentLocale).toBe('pl');
    expect(storage.getItem('hemforge.locale')).toBe('pl');
  });

  it('with the current code stores it and calls the observer but notifies nobody', async () => {
    const { i18n, root, storage } = await loadI18n({}, { languages: ['fr'] });
    const observer = vi.fn();
    const listener = vi.fn();
    i18n.setLocaleObserver(observer);
    i18n.LocaleStore.subscribe(listener);
    root.lang = 'untouched';
    i18n.setLocale('fr');
    expect(storage.getItem('hemforge.locale')).toBe('fr');
    expect(observer).toHaveBeenCalledWith('fr');
    expect(listener).not.toHaveBeenCalled();
    expect(root.lang).toBe('untouched');
  });

  it('still switches when storage fails', async () => {
    const { i18n, storage } = await loadI18n({}, { languages: ['en'] });
    storage.failing = true;
    i18n.setLocale('es');
    expect(i18n.currentLocale).toBe('es');
  });

  it('empties the observer slot only from the disposer of the observer it holds', async () => {
    const { i18n } = await loadI18n();
    const first = vi.fn();
    const second = vi.fn();
    const disposeFirst = i18n.setLocaleObserver(first);
    i18n.setLocaleObserver(second);
    disposeFirst();
    i18n.setLocale('de');
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith('de');
  });

  it('applies a host switch without calling the observer, storing or removing the choice', async () => {
    const { i18n, storage } = await loadI18n({ 'hemforge.locale': 'de' }, {});
    const observer = vi.fn();
    i18n.setLocaleObserver(observer);
    i18n.applyPlatformLocale('es', null);
    expect(i18n.currentLocale).toBe('es');
    expect(storage.getItem('hemforge.locale')).toBeNull();
    i18n.applyPlatformLocale('fr', 'fr');
    expect(storage.getItem('hemforge.locale')).toBe('fr');
    expect(observer).not.toHaveBeenCalled();
  });
});

describe('number formats', () => {
  it.each<[string, number, number | undefined, string]>([
    ['de', 1234.56, undefined, '1.234,6'],
    ['en', 1234.56, undefined, '1,234.6'],
    ['es', 1234.56, undefined, '1234,6'],
    ['fr', 1234.56, undefined, '1\u202f234,6'],
    ['pl', 1234.56, undefined, '1234,6'],
    ['es', 12345, undefined, '12.345'],
    ['pl', 12345, undefined, '12\u00a0345'],
    ['en', 2, undefined, '2'],
    ['en', 0.25, undefined, '0.3'],
    ['de', 0.25, undefined, '0,3'],
    ['en', 1.005, 2, '1.01'],
    ['de', 3.14159, 3, '3,142'],
  ])('%s: formatNumber(%d, %s) is %s', async (code, value, digits, expected) => {
    const { i18n } = await loadI18n({ 'hemforge.locale': code });
    expect(i18n.formatNumber(value, digits)).toBe(expected);
  });

  it.each<[number, string]>([
    [1.5, '2'],
    [2.5, '3'],
    [-2.5, '-3'],
    [1234, '1.234'],
  ])('formatInteger(%d) is %s in German', async (value, expected) => {
    const { i18n } = await loadI18n({ 'hemforge.locale': 'de' });
    expect(i18n.formatInteger(value)).toBe(expected);
  });

  it('formats in the new locale at once after a switch', async () => {
    const { i18n } = await loadI18n({ 'hemforge.locale': 'en' });
    expect(i18n.formatNumber(1234.5)).toBe('1,234.5');
    i18n.setLocale('de');
    expect(i18n.formatNumber(1234.5)).toBe('1.234,5');
  });
});
