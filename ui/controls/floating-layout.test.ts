import { describe, expect, it } from 'vitest';
import { clampPosition, clampSize, keyResize, panelSize, readPanelSize, storePanelSize, usableArea } from './floating-layout';

const area = { left: 0, top: 0, width: 1000, height: 660 };

function memory(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) };
}

describe('a floating panel stays in the usable area', () => {
  it('stops 8 px inside every edge when dragged past it', () => {
    const size = { width: 320, height: 200 };
    expect(clampPosition({ x: 5000, y: 5000 }, size, area)).toEqual({ x: 672, y: 452 });
    expect(clampPosition({ x: -50, y: -50 }, size, area)).toEqual({ x: 8, y: 8 });
  });

  it('keeps clear of the safe-area insets', () => {
    const inner = usableArea(area, { left: 20, top: 30, right: 10, bottom: 40 });
    expect(inner).toEqual({ left: 20, top: 30, width: 970, height: 590 });
    expect(clampPosition({ x: 0, y: 0 }, { width: 300, height: 100 }, inner)).toEqual({ x: 28, y: 38 });
  });

  it('grows by the grip only as far as the room to the right and bottom, and not below its minimum', () => {
    expect(clampSize({ width: 900, height: 900 }, { x: 600, y: 400 }, area)).toEqual({ width: 392, height: 252 });
    expect(clampSize({ width: 10, height: 10 }, { x: 100, y: 100 }, area)).toEqual({ width: 280, height: 160 });
  });
});

describe('the size of a floating panel', () => {
  it.each<[string, Record<string, string>, { width: number; height: number | null }]>([
    ['without a stored size: 320 wide, as tall as its content', {}, { width: 320, height: null }],
    ['a stored size', { 'hemforge.floatingPanelSize.objects': '{"width":400,"height":300}' }, { width: 400, height: 300 }],
    ['a stored width of 0 is ignored', { 'hemforge.floatingPanelSize.objects': '{"width":0,"height":300}' }, { width: 320, height: null }],
    ['a stored record that is not JSON', { 'hemforge.floatingPanelSize.objects': '{w' }, { width: 320, height: null }],
    ['a stored size larger than the area', { 'hemforge.floatingPanelSize.objects': '{"width":5000,"height":5000}' }, { width: 984, height: 644 }],
  ])('%s', (_name, stored, expected) => {
    const size = panelSize(area, readPanelSize(memory(stored), 'objects'));
    expect({ width: size.width, height: size.height }).toEqual(expected);
  });

  it('limits an automatic height to 70 % of the area, a stored one to the area', () => {
    expect(panelSize(area, null).maxHeight).toBeCloseTo(462);
    expect(panelSize(area, { width: 300, height: 300 }).maxHeight).toBe(644);
  });

  it('stores a size under the panel id and reads it back', () => {
    const storage = memory();
    storePanelSize(storage, 'preview', { width: 350, height: 240 });
    expect(readPanelSize(storage, 'preview')).toEqual({ width: 350, height: 240 });
    expect(readPanelSize(storage, 'objects')).toBeNull();
  });

  it.each<[string, boolean, { width: number; height: number } | null]>([
    ['ArrowRight', false, { width: 310, height: 200 }],
    ['ArrowLeft', true, { width: 250, height: 200 }],
    ['ArrowDown', false, { width: 300, height: 210 }],
    ['ArrowUp', true, { width: 300, height: 150 }],
    ['Enter', false, null],
  ])('the key %s (Shift %s) on the grip', (key, shift, expected) => {
    expect(keyResize({ width: 300, height: 200 }, key, shift)).toEqual(expected);
  });
});
