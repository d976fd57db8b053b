import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('page helpers', () => {
  it.each<[string, boolean]>([
    ['?help', true],
    ['?help=1', true],
    ['?help=', true],
    ['?x=1&help=0', true],
    ['?helper=1', false],
    ['', false],
  ])('isHelpView(%j) is %s', async (search, expected) => {
    const { isHelpView } = await import('./page-helpers');
    expect(isHelpView(search)).toBe(expected);
  });

  it('makes version-4 UUIDs with and without the native generator', async () => {
    const { randomUuid } = await import('./page-helpers');
    const form = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    expect(randomUuid()).toMatch(form);
    vi.stubGlobal('crypto', { getRandomValues: (bytes: Uint8Array) => bytes.fill(0xff) });
    expect(randomUuid()).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    vi.stubGlobal('crypto', undefined);
    vi.spyOn(Math, 'random').mockReturnValue(0);
    expect(randomUuid()).toBe('00000000-0000-4000-8000-000000000000');
    vi.restoreAllMocks();
  });

  it.each<[number, number]>([
    [-1, 0],
    [0.5, 0.5],
    [3, 1],
  ])('clamp(%d, 0, 1) is %d', async (value, expected) => {
    const { clamp } = await import('./page-helpers');
    expect(clamp(value, 0, 1)).toBe(expected);
  });

  it('keeps NaN and converts angles', async () => {
    const { clamp, degToRad, radToDeg } = await import('./page-helpers');
    expect(clamp(Number.NaN, 0, 1)).toBeNaN();
    expect(degToRad(180)).toBe(Math.PI);
    expect(radToDeg(Math.PI / 2)).toBe(90);
  });
});
