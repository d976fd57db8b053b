// The four legal documents by id and legal language. The legal notice, the
// privacy statement and the terms of use exist in German and English; the
// notices of the outside components (made by scripts/third-party-notices.mjs)
// exist once, in English. Only the about box loads them; the terms gate
// takes the terms from legal-terms.ts.
import impressumDe from './legal/impressum.de.md?raw';
import impressumEn from './legal/impressum.en.md?raw';
import privacyDe from './legal/privacy.de.md?raw';
import privacyEn from './legal/privacy.en.md?raw';
import thirdParty from './legal/third-party.md?raw';
import { fillProvider } from './legal-provider';
import { type LegalLanguage, legalLanguage, termsDocument } from './legal-terms';

export { type LegalLanguage, legalLanguage };

export const LEGAL_TABS = ['impressum', 'privacy', 'licence', 'thirdParty'] as const;
export type LegalTab = (typeof LEGAL_TABS)[number];

const DOCUMENTS: Record<LegalTab, Record<LegalLanguage, string>> = {
  impressum: { de: fillProvider(impressumDe, 'de'), en: fillProvider(impressumEn, 'en') },
  privacy: { de: privacyDe, en: privacyEn },
  licence: { de: termsDocument('de'), en: termsDocument('en') },
  thirdParty: { de: thirdParty, en: thirdParty },
};

export function legalDocument(id: LegalTab, lang: LegalLanguage): string {
  return DOCUMENTS[id][lang];
}
