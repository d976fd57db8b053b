// The terms of use in both legal languages, and which legal language an
// interface language reads. Kept apart from the other legal documents: the
// terms gate needs them at start, the rest (the notices of the outside
// components are large) only load with the about box.
import type { Locale } from '../messages/i18n';
import licenceDe from './legal/licence.de.md?raw';
import licenceEn from './legal/licence.en.md?raw';

export type LegalLanguage = 'de' | 'en';

const TERMS: Record<LegalLanguage, string> = { de: licenceDe, en: licenceEn };

/** German documents for the German interface, English ones for every other language. */
export function legalLanguage(locale: Locale | string): LegalLanguage {
  return locale === 'de' ? 'de' : 'en';
}

export function termsDocument(lang: LegalLanguage): string {
  return TERMS[lang];
}
