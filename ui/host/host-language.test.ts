import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, settle, stubPage } from './testing';

async function load(stored: Record<string, string> = {}) {
  const { storage } = stubPage({ storage: new MemoryStorage(stored), navigator: { languages: ['de'] } });
  const win = new EventTarget();
  vi.stubGlobal('window', win);
  vi.stubGlobal('document', Object.assign(new EventTarget(), { documentElement: { lang: '' }, visibilityState: 'visible' }));
  vi.resetModules();
  const i18n = await import('../messages/i18n');
  const sync = await import('./host-language');
  return { i18n, sync, storage, win };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('platform language link', () => {
  it('completes at once outside an Android host', async () => {
    const { sync } = await load();
    const unlink = await sync.linkPlatformLanguage();
    expect(typeof unlink).toBe('function');
  });

  it.each<[string, object, string, string | null]>([
    ['a chosen platform language is shown and stored', { locale: 'fr', systemLocales: ['de-DE'] }, 'fr', 'fr'],
    ['without a choice the first supported system language, and the stored choice goes', { locale: 'xx', systemLocales: ['pt-BR', 'PL-pl'] }, 'pl', null],
    ['with nothing usable English', { systemLocales: [] }, 'en', null],
  ])('%s', async (_, answer, shown, stored) => {
    const { i18n, sync, storage } = await load({ 'hemforge.locale': 'de' });
    await sync.linkPlatformLanguage(async () => answer);
    expect(i18n.currentLocale).toBe(shown);
    expect(storage.getItem('hemforge.locale')).toBe(stored);
  });

  it('answers a pending migration with the stored choice and uses that answer', async () => {
    const { i18n, sync } = await load({ 'hemforge.locale': 'es' });
    const call = vi.fn(async (method: string) =>
      method === 'getLanguage' ? { locale: null, migrationPending: true } : { locale: 'es', systemLocales: [] },
    );
    await sync.linkPlatformLanguage(call);
    expect(call.mock.calls).toEqual([['getLanguage', undefined], ['setLanguage', { locale: 'es' }]]);
    expect(i18n.currentLocale).toBe('es');
  });

  it('gives up after 3 s without an answer and keeps the page language', async () => {
    vi.useFakeTimers();
    const { i18n, sync } = await load();
    const linking = sync.linkPlatformLanguage(() => new Promise(() => {}));
    await vi.advanceTimersByTimeAsync(3000);
    await linking;
    expect(i18n.currentLocale).toBe('de');
  });

  it('reports user choices, refreshes on focus, and stops for good after a failure', async () => {
    const { i18n, sync, win } = await load();
    const answers: Array<object | Error> = [{ locale: 'de' }, { locale: 'pl' }, new Error('gone'), { locale: 'fr' }];
    const call = vi.fn(async () => {
      const next = answers.shift();
      if (next instanceof Error) throw next;
      return next ?? {};
    });
    await sync.linkPlatformLanguage(call);
    i18n.setLocale('pl');
    await settle(20);
    expect(call).toHaveBeenLastCalledWith('setLanguage', { locale: 'pl' });
    win.dispatchEvent(new Event('focus'));
    await settle(20);
    win.dispatchEvent(new Event('tsr:android-language'));
    await settle(20);
    expect(call).toHaveBeenCalledTimes(3);
    expect(i18n.currentLocale).toBe('pl');
  });
});
