/**
 * Message lookup and the interface language.
 *
 * Every text the interface shows is a dotted message key looked up here in
 * the current language, falling back to English, then German, then the key
 * itself. The five catalogues are part of the entry script, so the start-up
 * and crash screens already speak the user's language in their first frame.
 * `translate` takes only keys of the English catalogue (`MessageKey`); a key
 * that arrives as data goes through `translateDynamic`.
 *
 *   translate('updates.available', { version: '1.0.16' })  // "Version 1.0.16 available"
 *   formatNumber(1234.56)                                 // "1.234,6" in German
 *
 * Views that must redraw after a switch subscribe to `locale` of `LocaleStore`.
 */
import { createStore, useStore } from 'zustand';
import type { MessageKey } from './message-keys';

export type { MessageKey } from './message-keys';

export const supportedLocales = ['de', 'en', 'es', 'fr', 'pl'] as const;
export type Locale = (typeof supportedLocales)[number];

/** Each language named in its own language, whatever the current one. */
export const localeNames: Readonly<Record<Locale, string>> = {
  de: 'Deutsch',
  en: 'English',
  es: 'Español',
  fr: 'Français',
  pl: 'Polski',
};
export const localeLabels = localeNames;

export const numberLocales: Readonly<Record<Locale, string>> = {
  de: 'de-DE',
  en: 'en-US',
  es: 'es-ES',
  fr: 'fr-FR',
  pl: 'pl-PL',
};

export type MessageTable = ReadonlyMap<string, string>;
export type MessageParams = Readonly<Record<string, unknown>>;
interface CatalogueModule {
  messages?: Readonly<Record<string, string>>;
}

const STORAGE_KEY = 'hemforge.locale';

export function isSupportedLocale(value: unknown): value is Locale {
  return typeof value === 'string' && (supportedLocales as readonly string[]).includes(value);
}

/** Later modules overwrite keys of earlier ones; a module without `messages` adds nothing. */
export function mergeMessages(modules: readonly CatalogueModule[]): MessageTable {
  const table = new Map<string, string>();
  for (const module of modules) {
    for (const [key, text] of Object.entries(module.messages ?? {})) table.set(key, text);
  }
  return table;
}

/** One table per locale from the modules of its folder, in the order of their file names. */
export function buildTables(modules: Readonly<Record<string, CatalogueModule>>): Record<Locale, MessageTable> {
  const byLocale = Object.fromEntries(supportedLocales.map((code) => [code, [] as [string, CatalogueModule][]]));
  for (const [path, module] of Object.entries(modules)) {
    const match = /^\.\/([a-z]+)\/([^/]+)\.ts$/.exec(path);
    if (match && isSupportedLocale(match[1])) byLocale[match[1]]!.push([match[2]!, module]);
  }
  const tables = {} as Record<Locale, MessageTable>;
  for (const code of supportedLocales) {
    const ordered = byLocale[code]!.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    tables[code] = mergeMessages(ordered.map(([, module]) => module));
  }
  return tables;
}

const tables = buildTables(
  import.meta.glob<CatalogueModule>(['./de/*.ts', './en/*.ts', './es/*.ts', './fr/*.ts', './pl/*.ts'], { eager: true }),
);

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored choice when it is exactly one of the five codes; a storage failure counts as none. */
export function readStoredLocale(): Locale | null {
  try {
    const value = storage()?.getItem(STORAGE_KEY);
    return isSupportedLocale(value) ? value : null;
  } catch {
    return null;
  }
}

function writeStoredLocale(code: Locale | null): void {
  try {
    if (code === null) storage()?.removeItem(STORAGE_KEY);
    else storage()?.setItem(STORAGE_KEY, code);
  } catch {
    // A locked storage must not stop the switch: it still applies to this page.
  }
}

type LanguageSource = Pick<Navigator, 'languages' | 'language'> | undefined;

/** The first preferred language whose part before the first "-" is one of the five codes. */
export function detectLocale(nav: LanguageSource): Locale | null {
  const list = nav?.languages?.length ? nav.languages : nav?.language ? [nav.language] : [];
  for (const entry of list) {
    const primary = String(entry).toLowerCase().split('-')[0];
    if (isSupportedLocale(primary)) return primary;
  }
  return null;
}

export function resolveInitialLocale(): Locale {
  return readStoredLocale() ?? detectLocale(globalThis.navigator) ?? 'en';
}

/** The page-wide current locale; only `setLocale` and `applyPlatformLocale` change it. */
export let currentLocale: Locale = resolveInitialLocale();

function setDocumentLanguage(code: Locale): void {
  if (typeof document !== 'undefined') document.documentElement.lang = code;
}
setDocumentLanguage(currentLocale);

export interface LocaleState {
  locale: Locale;
  setLocale(code: Locale): void;
}

let localeObserver: ((code: Locale) => void) | null = null;

function makeCurrent(code: Locale): void {
  if (code === currentLocale) return;
  // currentLocale changes before the store notifies, so listeners already
  // read texts and numbers of the new language.
  currentLocale = code;
  setDocumentLanguage(code);
  LocaleStore.setState({ locale: code });
}

export const LocaleStore = createStore<LocaleState>()(() => ({
  locale: currentLocale,
  setLocale(code: Locale) {
    // The language choices offer only the five codes; anything else would
    // leave the lookup without a table.
    if (!isSupportedLocale(code)) return;
    writeStoredLocale(code);
    localeObserver?.(code);
    makeCurrent(code);
  },
}));
export const localeStore = LocaleStore;

export function useLocale(): Locale {
  return useStore(LocaleStore, (state) => state.locale);
}

export function setLocale(code: Locale): void {
  LocaleStore.getState().setLocale(code);
}

/** Fills the one observer slot; the disposer empties it only while it still holds `observer`. */
export function setLocaleObserver(observer: (code: Locale) => void): () => void {
  localeObserver = observer;
  return () => {
    if (localeObserver === observer) localeObserver = null;
  };
}

/** A switch reported by the host; it is not reported back to the host's observer. */
export function applyPlatformLocale(show: Locale, chosen: Locale | null): void {
  writeStoredLocale(chosen);
  makeCurrent(show);
}

export function translate(key: MessageKey, params?: MessageParams): string {
  return translateDynamic(key, params);
}

/**
 * For a key that arrives as data (a host's failure code, the message key of
 * an engine error), which no type check can vouch for: a key that no language
 * holds shows as itself.
 */
export function translateDynamic(key: string, params?: MessageParams): string {
  let text = tables[currentLocale].get(key) ?? tables.en.get(key) ?? tables.de.get(key) ?? key;
  if (params) {
    for (const [name, value] of Object.entries(params)) {
      text = text.split(`{${name}}`).join(String(value));
    }
  }
  return text;
}

const formatters = new Map<string, Intl.NumberFormat>();

export function formatNumber(value: number, maxFractionDigits = 1): string {
  const cacheKey = `${currentLocale}:${maxFractionDigits}`;
  let formatter = formatters.get(cacheKey);
  if (!formatter) {
    formatter = new Intl.NumberFormat(numberLocales[currentLocale], {
      minimumFractionDigits: 0,
      maximumFractionDigits: maxFractionDigits,
    });
    formatters.set(cacheKey, formatter);
  }
  return formatter.format(value);
}

export function formatInteger(value: number): string {
  return formatNumber(value, 0);
}

/** Always `digits` decimals, in the language's number format. */
export function formatFixed(value: number, digits: number): string {
  const cacheKey = `${currentLocale}:fixed${digits}`;
  let formatter = formatters.get(cacheKey);
  if (!formatter) {
    formatter = new Intl.NumberFormat(numberLocales[currentLocale], { minimumFractionDigits: digits, maximumFractionDigits: digits });
    formatters.set(cacheKey, formatter);
  }
  return formatter.format(value);
}
