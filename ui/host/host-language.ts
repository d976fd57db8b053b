/**
 * The language link of the Android host, which keeps the language choice
 * itself and reports it to the page. Elsewhere `linkPlatformLanguage`
 * completes at once. The start-up waits for it before loading the editor,
 * at most as long as its time-outs.
 */
import {
  type Locale,
  applyPlatformLocale,
  isSupportedLocale,
  readStoredLocale,
  setLocaleObserver,
} from '../messages/i18n';
import { androidCall, androidSupported } from './android-road';

const TIMEOUT_MS = 3000;

interface LanguageAnswer {
  locale?: unknown;
  systemLocales?: unknown;
  migrationPending?: unknown;
}

type Call = (method: string, payload?: Record<string, unknown>) => Promise<LanguageAnswer>;

function withTimeout(call: Call): Call {
  return (method, payload) =>
    new Promise<LanguageAnswer>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('language-timeout')), TIMEOUT_MS);
      call(method, payload).then(
        (answer) => {
          clearTimeout(timer);
          resolve(answer);
        },
        (failure) => {
          clearTimeout(timer);
          reject(failure);
        },
      );
    });
}

function primarySupported(tag: unknown): Locale | null {
  const primary = typeof tag === 'string' ? tag.toLowerCase().split('-')[0] : undefined;
  return isSupportedLocale(primary) ? primary : null;
}

export function applyLanguageAnswer(answer: LanguageAnswer | null | undefined): void {
  const chosen = isSupportedLocale(answer?.locale) ? answer.locale : null;
  const systemLocales = Array.isArray(answer?.systemLocales) ? answer.systemLocales : [];
  const fallback = systemLocales.map(primarySupported).find((code) => code !== null) ?? null;
  applyPlatformLocale(chosen ?? fallback ?? 'en', chosen);
}

/** Resolves to the unlink function once the first exchange has ended (or failed). */
export async function linkPlatformLanguage(call?: Call): Promise<() => void> {
  if (!call) {
    if (!androidSupported()) return () => {};
    call = androidCall<LanguageAnswer>;
  }
  const timed = withTimeout(call);
  try {
    let answer = await timed('getLanguage');
    if (answer?.migrationPending === true) {
      answer = await timed('setLanguage', { locale: isSupportedLocale(answer.locale) ? answer.locale : readStoredLocale() });
    }
    applyLanguageAnswer(answer);
  } catch {
    return () => {};
  }

  let active = true;
  let sequence = 0;
  let chain: Promise<void> = Promise.resolve();
  const request = (method: string, payload?: Record<string, unknown>) => {
    const number = ++sequence;
    chain = chain.then(async () => {
      if (!active) return;
      try {
        const answer = await timed(method, payload);
        if (active && number === sequence) applyLanguageAnswer(answer);
      } catch {
        active = false;
      }
    });
  };
  const refresh = () => request('getLanguage');
  const onVisibility = () => {
    if (document.visibilityState === 'visible') refresh();
  };
  const disposeObserver = setLocaleObserver((code) => request('setLanguage', { locale: code }));
  window.addEventListener('tsr:android-language', refresh);
  window.addEventListener('focus', refresh);
  document.addEventListener('visibilitychange', onVisibility);
  return () => {
    active = false;
    disposeObserver();
    window.removeEventListener('tsr:android-language', refresh);
    window.removeEventListener('focus', refresh);
    document.removeEventListener('visibilitychange', onVisibility);
  };
}

let languageSync: Promise<unknown> = Promise.resolve();

/** Started once by the entry module; the start-up waits for `hostLanguageSynced`. */
export function startHostLanguageSync(): void {
  languageSync = linkPlatformLanguage().catch(() => undefined);
}

export function hostLanguageSynced(): Promise<unknown> {
  return languageSync;
}
