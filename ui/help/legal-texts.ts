// The legal texts the about box shows, by tab and interface language. Only
// the terms of use exist so far (the interim text the terms gate asks to
// accept); the legal notice, the privacy statement and the notices of the
// outside components are written later and then land here.
import type { Locale } from '../messages/i18n';
import { TERMS_TEXT } from './terms';
import { THIRD_PARTY_NOTICES } from './third-party-notices';

export const LEGAL_TABS = ['impressum', 'privacy', 'licence', 'thirdParty'] as const;
export type LegalTab = (typeof LEGAL_TABS)[number];

/** The text of a tab in a language, or null while it is not written. */
export function legalText(tab: LegalTab, _locale: Locale): string | null {
  // The terms are binding in German, so every language shows the German text;
  // the notices stand in the words their licences were written in.
  if (tab === 'licence') return TERMS_TEXT;
  return tab === 'thirdParty' ? THIRD_PARTY_NOTICES : null;
}
