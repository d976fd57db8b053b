import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../messages/i18n';
import type { Hoop } from '../../model/project';
import { chosenHoop, preselectedHoop } from './hoop-choice';

const HOOPS: readonly Hoop[] = [
  { name: 'bernette S (100 × 100 mm)', widthMm: 100, heightMm: 100 },
  { name: 'Viking/Pfaff (120 × 120 mm)', widthMm: 120, heightMm: 120, mountSide: 'both' },
  { name: 'Viking/Pfaff (120 × 120 mm)', widthMm: 120, heightMm: 120 },
];

afterEach(() => setLocale('en'));

describe('the row the hoop dialog opens on', () => {
  it.each<[string, Hoop, ReturnType<typeof preselectedHoop>]>([
    ['the first hoop equal in name and size', { name: 'Viking/Pfaff (120 × 120 mm)', widthMm: 120, heightMm: 120 }, { kind: 'listed', index: 1 }],
    ['custom with the size of a hoop named like a listed one', { name: 'bernette S (100 × 100 mm)', widthMm: 100, heightMm: 130 }, { kind: 'custom', widthMm: 100, heightMm: 130 }],
    ['custom with the size of a hoop not in the list', { name: 'Custom (133 × 187 mm)', widthMm: 133, heightMm: 187 }, { kind: 'custom', widthMm: 133, heightMm: 187 }],
    ['custom in whole millimetres within the fields', { name: 'Odd', widthMm: 5.4, heightMm: 1200.6 }, { kind: 'custom', widthMm: 10, heightMm: 1000 }],
  ])('%s', (_, current, expected) => {
    expect(preselectedHoop(HOOPS, current)).toEqual(expected);
  });
});

describe('the hoop the dialog applies', () => {
  it('is a copy of the listed hoop, mount side and all', () => {
    const hoop = chosenHoop(HOOPS, { kind: 'listed', index: 1 });
    expect(hoop).toEqual(HOOPS[1]);
    expect(hoop).not.toBe(HOOPS[1]);
  });

  it.each([
    ['en', 130, 180, 'Custom (130 × 180 mm)'],
    ['en', 1000, 240, 'Custom (1,000 × 240 mm)'],
    ['de', 1000, 240, 'Eigener Rahmen (1.000 × 240 mm)'],
  ] as const)('for a custom size in %s %d × %d is named “%s”', (locale, widthMm, heightMm, name) => {
    setLocale(locale);
    expect(chosenHoop(HOOPS, { kind: 'custom', widthMm, heightMm })).toEqual({ name, widthMm, heightMm });
  });
});
