// Numbers as a person types and reads them in the interface language.
import { type Locale, currentLocale, numberLocales } from '../messages/i18n';

/** Optional sign, digits with an optional fraction ("2." included), or a fraction alone. */
const NUMBER_SHAPE = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;
const NO_BREAK_SPACES = /[\u00a0\u202f]/g;

/**
 * The typed text as a number, or null. English reads commas as group
 * separators; the other languages read a comma as the decimal point and then
 * take dots for group separators, while a text without a comma keeps its dot
 * as the decimal point (people type 2.5 in German too).
 */
export function parseNumberText(text: string, locale: Locale): number | null {
  let plain = text.replace(NO_BREAK_SPACES, '').trim();
  if (locale === 'en') plain = plain.replaceAll(',', '');
  else if (plain.includes(',')) plain = plain.replaceAll('.', '').replaceAll(',', '.');
  if (!NUMBER_SHAPE.test(plain)) return null;
  const value = Number(plain);
  return Number.isFinite(value) ? value : null;
}

/** Rounded to 3 decimals; never -0, which the number formats would show as "-0". */
export function roundTo3(value: number): number {
  return Math.round(value * 1000) / 1000 + 0;
}

export function clampAndRound(value: number, min: number, max: number): number {
  return roundTo3(Math.min(max, Math.max(min, value)));
}

/** The typed text as the value it commits: parsed, clamped to the bounds and rounded, or null. */
export function typedValue(text: string, locale: Locale, min: number, max: number): number | null {
  const parsed = parseNumberText(text, locale);
  return parsed === null ? null : clampAndRound(parsed, min, max);
}

export enum Grouping {
  /** As the language writes numbers: 1.234 in German. */
  Shown,
  /** Digits only, for the text being edited: a German 1.234 would read back as 1.234, not 1234. */
  Plain,
}

const formats = new Map<string, Intl.NumberFormat>();

/** Whole numbers when `digits` is 0, else exactly `digits` decimals, in the interface language. */
export function formatFieldNumber(value: number, digits: number, grouping = Grouping.Shown, locale: Locale = currentLocale): string {
  const key = `${locale}:${digits}:${grouping}`;
  let format = formats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(numberLocales[locale], {
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
      useGrouping: grouping === Grouping.Shown,
    });
    formats.set(key, format);
  }
  return format.format(value + 0);
}

/** Pixels of sideways drag for one smallest step of a scrubbed value. */
export const SCRUB_PX_PER_STEP = 6;

/** The value a scrub `dx` pixels long reaches, snapped to the field's decimals and kept in bounds. */
export function scrubValue(initial: number, dx: number, bounds: { min: number; max: number; step: number; digits: number }): number {
  const smallest = 10 ** -bounds.digits;
  const raw = initial + (dx / SCRUB_PX_PER_STEP) * Math.max(smallest, bounds.step);
  const snapped = Math.round(raw / smallest) * smallest;
  return clampAndRound(snapped, bounds.min, bounds.max);
}
