import { describe, expect, it } from 'vitest';
import { nextColorName } from './palette';

describe("a new colour's name", () => {
  it('names a new colour "Farbe n" after the highest n in use', () => {
    expect(nextColorName([])).toBe('Farbe 1');
    const palette = ['Farbe 2', 'Farbe 9x', 'Farbe 7', 'Rot'].map((name, i) => ({ id: String(i), name, hex: '#000000' }));
    expect(nextColorName(palette)).toBe('Farbe 8');
  });
});
