// The four legal documents by id and legal language. The legal notice, the
// privacy statement and the terms of use exist in German and English; the
// notices of the outside components (made by scripts/third-party-notices.mjs)
// exist once, in English. They belong to the editor's module because the
// terms gate needs the terms at once.
import type { Locale } from '../messages/i18n';
import impressumDe from './legal/impressum.de.md?raw';
import impressumEn from './legal/impressum.en.md?raw';
import licenceDe from './legal/licence.de.md?raw';
import licenceEn from './legal/licence.en.md?raw';
import privacyDe from './legal/privacy.de.md?raw';
import privacyEn from './legal/privacy.en.md?raw';
import thirdParty from './legal/third-party.md?raw';
import { fillProvider } from './legal-provider';

export const LEGAL_TABS = ['impressum', 'privacy', 'licence', 'thirdParty'] as const;
export type LegalTab = (typeof LEGAL_TABS)[number];
export type LegalLanguage = 'de' | 'en';

const DOCUMENTS: Record<LegalTab, Record<LegalLanguage, string>> = {
  impressum: { de: fillProvider(impressumDe, 'de'), en: fillProvider(impressumEn, 'en') },
  privacy: { de: privacyDe, en: privacyEn },
  licence: { de: licenceDe, en: licenceEn },
  thirdParty: { de: thirdParty, en: thirdParty },
};

/** German documents for the German interface, English ones for every other language. */
export function legalLanguage(locale: Locale | string): LegalLanguage {
  return locale === 'de' ? 'de' : 'en';
}

export function legalDocument(id: LegalTab, lang: LegalLanguage): string {
  return DOCUMENTS[id][lang];
}
