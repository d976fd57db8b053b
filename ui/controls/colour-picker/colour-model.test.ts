import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { testEditor, testEnv } from '../../editor/store/testing';
import { MemoryStorage, stubPage } from '../../host/testing';
import { MAX_RECENT_COLOURS, RECENT_COLOURS_KEY, hexToHsv, hsvToHex, normaliseHex, recentColours, rememberRecentColour, storedRecentColours } from './colour-model';

describe('colour texts', () => {
  it.each([
    ['abc', '#aabbcc'],
    ['#ABC', '#aabbcc'],
    ['  #12Ab9f ', '#12ab9f'],
    ['xyz', null],
    ['#abcd', null],
    ['', null],
  ])('%j normalises to %j', (text, hex) => {
    expect(normaliseHex(text)).toBe(hex);
  });

  it.each(['#ff0000', '#00ff00', '#0000ff', '#3366cc', '#000000', '#ffffff', '#7f7f7f', '#c81e9a'])('%s survives HSV and back', (hex) => {
    expect(hsvToHex(hexToHsv(hex))).toBe(hex);
  });

  it('reads hue in degrees, saturation and value from 0 to 1', () => {
    expect(hexToHsv('#00ffff')).toEqual({ h: 180, s: 1, v: 1 });
    expect(hsvToHex({ h: 360, s: 1, v: 1 })).toBe('#ff0000');
    expect(hsvToHex({ h: 300, s: 0.5, v: 0.5 })).toBe('#804080');
  });
});

describe('recent colours', () => {
  beforeEach(() => void stubPage({ storage: new MemoryStorage() }));
  afterEach(() => vi.unstubAllGlobals());

  it('keep each colour once, the newest first, and never more than eight', () => {
    for (const hex of ['#111111', '#222222', '#333333', '#111', '#444444', '#555555', '#666666', '#777777', '#888888', '#999999']) {
      rememberRecentColour(hex);
    }
    const list = storedRecentColours();
    expect(list).toHaveLength(MAX_RECENT_COLOURS);
    expect(list[0]).toBe('#999999');
    expect(new Set(list).size).toBe(list.length);
    expect(list).toContain('#111111');
    expect(list).not.toContain('#222222');
  });

  it('skip stored entries that are no colours', () => {
    localStorage.setItem(RECENT_COLOURS_KEY, JSON.stringify(['#abc', 7, 'nope', '#AABBCC', '#123456']));
    expect(storedRecentColours()).toEqual(['#aabbcc', '#123456']);
    localStorage.setItem(RECENT_COLOURS_KEY, '{broken');
    expect(storedRecentColours()).toEqual([]);
  });

  it("come from the design's own list when it has one", async () => {
    const { editor } = testEditor(testEnv(await loadCoreFromBytes(readCoreWasm())));
    localStorage.setItem(RECENT_COLOURS_KEY, JSON.stringify(['#010101']));
    expect(recentColours({ editor })).toEqual(['#010101']);
    editor.setState({ project: { ...editor.getState().project, recentColors: ['#00aa00'] } });
    expect(recentColours({ editor })).toEqual(['#00aa00']);
  });
});
