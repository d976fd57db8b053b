// Acceptance of the terms of use: needed while web storage holds no valid
// record for the hash of the current German terms text. Only the German text
// is binding, so only a change to it asks again.
import { type LegalLanguage, termsDocument } from './legal-terms';

/** The running version of the interface. */
export const APP_VERSION = '1.0.15';

const STORAGE_KEY = 'tessaryn.eula.v1';

/** The text whose hash an acceptance records, whatever language the gate shows. */
export const termsOfUseText = (): string => termsDocument('de');

/** 32-bit FNV-1a over the text's UTF-16 code units, each unit in one step, as eight lower-case hexadecimal digits. */
export function termsHash(text: string): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

export interface TermsAcceptance {
  hash: string;
  acceptedAt: string;
  appVersion: string;
  lang: string;
}

const textOr = (value: unknown) => (typeof value === 'string' ? value : '');

export function readTermsAcceptance(): TermsAcceptance | null {
  let stored: string | null | undefined;
  try {
    stored = globalThis.localStorage?.getItem(STORAGE_KEY);
  } catch {
    return null;
  }
  if (stored == null) return null;
  let record: unknown;
  try {
    record = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof record !== 'object' || record === null) return null;
  const { hash, acceptedAt, appVersion, lang } = record as Record<string, unknown>;
  if (typeof hash !== 'string' || typeof acceptedAt !== 'string') return null;
  return { hash, acceptedAt, appVersion: textOr(appVersion), lang: textOr(lang) };
}

export function termsAcceptanceNeeded(text: string = termsOfUseText()): boolean {
  return readTermsAcceptance()?.hash !== termsHash(text);
}

/** Stores the acceptance of the current terms; a storage failure leaves it for this run only. */
export function storeTermsAcceptance(appVersion: string, acceptedAt: string, lang: LegalLanguage): void {
  const record: TermsAcceptance = { hash: termsHash(termsOfUseText()), acceptedAt, appVersion, lang };
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, JSON.stringify(record));
  } catch {
    // Accepted for this page; the gate asks again at the next start.
  }
}
