// Acceptance of the terms of use: needed while web storage holds no valid
// record for the hash of the current terms text.
import { currentLocale } from '../messages/i18n';

/** The running version of the interface. */
export const APP_VERSION = '1.0.15';

/**
 * The current terms text. The legal documents are not written yet; this
 * interim text stands in, and its hash changing later asks every user to
 * accept the real terms.
 */
export const TERMS_TEXT = [
  'Nutzungsbedingungen von Tessaryn',
  '',
  'Die vollständigen Nutzungsbedingungen werden mit einer späteren Fassung des Programms ausgeliefert und dann hier angezeigt.',
  'Mit der Annahme bestätigst du, dass du das Programm in dieser Vorabfassung auf eigene Verantwortung nutzt.',
].join('\n');

const STORAGE_KEY = 'tessaryn.eula.v1';

/** 32-bit FNV-1a over the UTF-8 bytes of the text, as eight lower-case hexadecimal digits. */
export function fnv1a32(text: string): string {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

export interface TermsRecord {
  hash: string;
  acceptedAt: string;
  appVersion: string;
  lang: string;
}

export function termsAcceptanceNeeded(text: string = TERMS_TEXT): boolean {
  try {
    const record = JSON.parse(globalThis.localStorage?.getItem(STORAGE_KEY) ?? 'null') as Partial<TermsRecord> | null;
    return typeof record?.hash !== 'string' || record.hash !== fnv1a32(text);
  } catch {
    return true;
  }
}

export function recordTermsAcceptance(text: string = TERMS_TEXT, now: Date = new Date()): void {
  const record: TermsRecord = { hash: fnv1a32(text), acceptedAt: now.toISOString(), appVersion: APP_VERSION, lang: currentLocale };
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, JSON.stringify(record));
  } catch {
    // Accepted for this page; the gate asks again at the next start.
  }
}
