// The provider's identification that the distributor of a build supplies
// (postal address, contact, VAT number). The build reads it from a JSON file
// (see ui/README.md, "Legal provider"); without one, the legal notice says
// that the distributor supplies these details.
import type { LegalLanguage } from './legal-terms';

export interface LegalProvider {
  address?: string[];
  contact?: string[];
  vatId?: string;
}

declare const __TSR_LEGAL_PROVIDER__: LegalProvider | null | undefined;

const built: LegalProvider | null = typeof __TSR_LEGAL_PROVIDER__ === 'undefined' ? null : __TSR_LEGAL_PROVIDER__;

const PROVIDER_NAME = 'Fernwald Studio';

const SUPPLIED_LATER: Record<LegalLanguage, Record<'address' | 'contact' | 'vatId', string>> = {
  de: {
    address: 'Die Anschrift gibt der Vertreiber dieser Programmausgabe an.',
    contact: 'Die Kontaktangaben gibt der Vertreiber dieser Programmausgabe an.',
    vatId: 'Die Umsatzsteuer-Identifikationsnummer gibt der Vertreiber dieser Programmausgabe an.',
  },
  en: {
    address: 'The postal address is supplied by the distributor of this build.',
    contact: 'The contact details are supplied by the distributor of this build.',
    vatId: 'The VAT identification number is supplied by the distributor of this build.',
  },
};

// Lines of a block end in two blanks, the subset's hard line break; the markup
// characters of the setting stay as they are, the renderer shows them as text.
const lines = (parts: string[]) => parts.map((part) => part.replace(/\s+/g, ' ').trim()).join('  \n');

/** The legal notice's placeholders filled from the build's provider setting. */
export function fillProvider(text: string, lang: LegalLanguage, provider: LegalProvider | null = built): string {
  const later = SUPPLIED_LATER[lang];
  const address = provider?.address?.length ? provider.address : [later.address];
  const contact = provider?.contact?.length ? provider.contact : [later.contact];
  return text
    .replace('{{provider}}', lines([PROVIDER_NAME, ...address]))
    .replace('{{contact}}', lines(contact))
    .replace('{{vatId}}', lines([provider?.vatId || later.vatId]));
}
