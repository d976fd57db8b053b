import { describe, expect, it } from 'vitest';
import type { Locale } from '../messages/i18n';
import { Grouping, formatFieldNumber, parseNumberText, scrubValue, typedValue } from './number-text';

describe('typed number text', () => {
  // [language, typed, min, max, committed value or null]
  const cases: [Locale, string, number, number, number | null][] = [
    ['de', '1,25', -100, 10000, 1.25],
    ['de', '1.234,5', -100, 10000, 1234.5],
    ['de', '2.5', -100, 10000, 2.5],
    ['de', '1.2.3', -100, 10000, null],
    ['en', '1,234.5', -100, 10000, 1234.5],
    ['en', '2,5', -100, 10000, 25],
    ['fr', '2,5', -100, 10000, 2.5],
    ['fr', '1\u202f234,5', -100, 10000, 1234.5],
    ['pl', '\u00a012\u00a0345,25 ', -100, 100000, 12345.25],
    ['es', '-1,5', -100, 10000, -1.5],
    ['en', '-1.5', -100, 10000, -1.5],
    ['en', '+3', -100, 10000, 3],
    ['en', '2.', -100, 10000, 2],
    ['en', '.5', -100, 10000, 0.5],
    ['de', ',5', -100, 10000, 0.5],
    // Bounds and rounding.
    ['en', '12', 1, 8, 8],
    ['en', '0.2', 1, 8, 1],
    ['en', '1.23456', 0, 10, 1.235],
    ['en', '-0.0001', -1, 1, 0],
    // No number.
    ['en', '', 0, 10, null],
    ['en', '   ', 0, 10, null],
    ['en', '.', 0, 10, null],
    ['en', '-', 0, 10, null],
    ['en', '1e3', 0, 10000, null],
    ['en', 'Infinity', 0, 10, null],
    ['en', '12mm', 0, 100, null],
    ['en', '1 234', 0, 10000, null],
    ['en', '0x10', 0, 100, null],
  ];
  it.each(cases)('in %s, %j commits within %d..%d as %s', (locale, text, min, max, expected) => {
    expect(typedValue(text, locale, min, max)).toBe(expected);
  });

  it('reads 1e400 as no number rather than infinity', () => {
    expect(parseNumberText('1' + '0'.repeat(400), 'en')).toBeNull();
  });
});

describe('numbers shown in a field', () => {
  const cases: [Locale, number, number, Grouping, string][] = [
    ['de', 1234, 0, Grouping.Shown, '1.234'],
    ['de', 1234, 0, Grouping.Plain, '1234'],
    ['de', 2.5, 2, Grouping.Shown, '2,50'],
    ['en', 1234.5, 1, Grouping.Shown, '1,234.5'],
    ['fr', 2.25, 1, Grouping.Shown, '2,3'],
    ['en', -0, 1, Grouping.Shown, '0.0'],
  ];
  it.each(cases)('in %s, %d with %d decimals reads %j', (locale, value, digits, grouping, shown) => {
    expect(formatFieldNumber(value, digits, grouping, locale).replace(/\u202f|\u00a0/g, ' ')).toBe(shown);
  });

  it('reads back as the same value when edited as shown while typing, in every language', () => {
    for (const locale of ['de', 'en', 'es', 'fr', 'pl'] as const) {
      for (const [value, digits] of [[1200, 0], [12345.5, 1], [-3.25, 2]] as const) {
        expect(parseNumberText(formatFieldNumber(value, digits, Grouping.Plain, locale), locale)).toBe(value);
      }
    }
  });
});

describe('scrubbing', () => {
  const field = { min: 0, max: 10, step: 0.05, digits: 2 };
  const cases: [string, number, number, typeof field, number][] = [
    ['30 px right by step 0.05', 1, 30, field, 1.25],
    ['30 px left by step 0.05', 1, -30, field, 0.75],
    ['a part of a step snaps to the decimals', 1, 4, field, 1.03],
    ['the smallest decimal when the step is finer', 1, 6, { ...field, step: 0.001 }, 1.01],
    ['kept within the bounds', 9.9, 60, field, 10],
    ['whole numbers', 5, 13, { min: 0, max: 10, step: 1, digits: 0 }, 7],
  ];
  it.each(cases)('%s', (_, initial, dx, bounds, expected) => {
    expect(scrubValue(initial, dx, bounds)).toBe(expected);
  });
});
