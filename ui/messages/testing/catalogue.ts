// The catalogue as the tests see it: every namespace module of every
// language that is present in this checkout, and the reference list of keys.
import { supportedLocales, type Locale } from '../i18n';
import keyList from './key-list.json';

export type Texts = Readonly<Record<string, string>>;

const modules = import.meta.glob<{ messages?: Texts }>(['../de/*.ts', '../en/*.ts', '../es/*.ts', '../fr/*.ts', '../pl/*.ts'], {
  eager: true,
});

/** Namespace name → the module's texts, per language; a language without modules maps to an empty record. */
export const catalogue: Readonly<Record<Locale, Readonly<Record<string, Texts>>>> = (() => {
  const byLocale = Object.fromEntries(supportedLocales.map((code) => [code, {} as Record<string, Texts>]));
  for (const [path, module] of Object.entries(modules)) {
    const [, code, namespace] = /^\.\.\/([a-z]+)\/(.+)\.ts$/.exec(path)!;
    byLocale[code!]![namespace!] = module.messages ?? {};
  }
  return byLocale as Record<Locale, Record<string, Texts>>;
})();

export const namespaces: readonly string[] = Object.keys(keyList);

/** The namespaces a language has no module for yet. */
export function missingNamespaces(code: Locale): string[] {
  return namespaces.filter((namespace) => !(namespace in catalogue[code]));
}

/**
 * The languages delivered in this checkout: a module for every namespace.
 * A language still on its way is checked only for being complete.
 */
export const presentLocales: readonly Locale[] = supportedLocales.filter((code) => missingNamespaces(code).length === 0);

export function hasCatalogue(code: Locale): boolean {
  return presentLocales.includes(code);
}

export interface ListedKey {
  readonly namespace: string;
  readonly key: string;
  readonly placeholders: readonly string[];
}

/** Every key in namespace order, as the list writes it: the key, then its placeholders in braces. */
export const listedKeys: readonly ListedKey[] = Object.entries(keyList as Record<string, string[]>).flatMap(([namespace, entries]) =>
  entries.map((entry) => {
    const [key, ...placeholders] = entry.split(' ');
    return { namespace, key: key!, placeholders: placeholders.map((name) => name.slice(1, -1)) };
  }),
);


/** The distinct placeholder names of a text, sorted. */
export function placeholdersOf(text: string): string[] {
  return [...new Set([...text.matchAll(/\{([A-Za-z0-9]+)\}/g)].map((match) => match[1]!))].sort();
}

/** One language's texts merged over all its namespaces. */
export function textsOf(code: Locale): Map<string, string> {
  const merged = new Map<string, string>();
  for (const texts of Object.values(catalogue[code])) for (const [key, text] of Object.entries(texts)) merged.set(key, text);
  return merged;
}
