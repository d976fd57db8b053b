import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { PaletteEntry } from '../../model/palette';
import { CATALOG_REGISTRY, approvedCatalogs } from '../../model/thread-catalogs';
import { createCatalogLoader } from './catalog-loader';
import { suggestionChange } from './suggest-apply';
import { filterThreads, matchesThreadQuery, sortThreads, swatchTextColor } from './thread-query';

const dataFile = (path: string) => readFileSync(new URL(`../../public/${path}`, import.meta.url), 'utf8');

let core: Core;
let isacord: PaletteEntry[];
let sulky: PaletteEntry[];
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  const loader = createCatalogLoader(core, async (path) => dataFile(path));
  [isacord, sulky] = await Promise.all([loader.loadCatalog('isacord-40'), loader.loadCatalog('sulky-40')]);
});

describe('the catalogue registry and its data files', () => {
  it('ships each approved chart with the digest and revision the registry records', () => {
    expect(approvedCatalogs().map((c) => c.id)).toEqual(['isacord-40', 'sulky-40']);
    for (const catalog of approvedCatalogs()) {
      const digest = createHash('sha256').update(dataFile(catalog.dataFile)).digest('hex');
      expect(digest).toBe(catalog.sha256);
      expect(digest.startsWith(catalog.revision)).toBe(true);
    }
    expect(CATALOG_REGISTRY.filter((c) => c.status === 'blocked').map((c) => c.id)).toEqual([
      'madeira-classic-40', 'madeira-polyneon-40', 'mettler-poly-sheen', 'gunold-poly-40', 'brother-embroidery',
    ]);
  });

  it('turns rows into thread entries with their catalogue reference, in chart order', () => {
    expect(isacord).toHaveLength(318);
    expect(sulky).toHaveLength(333);
    expect(isacord.slice(0, 4).map((e) => [e.thread?.code, e.hex, e.name])).toEqual([['0010', '#ffffff', ''], ['0015', '#ffffff', ''], ['0017', '#ffffff', ''], ['0020', '#000000', '']]);
    expect(sulky[0]).toEqual({
      id: 'catalog:sulky-40:502',
      name: 'Cornsilk',
      hex: '#efc810',
      thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' },
      catalogRef: { catalogId: 'sulky-40', entryId: '502', revision: '6b14ac50dd67' },
    });
  });

  it('refuses blocked and unknown charts, keeps a failure and hands out copies', async () => {
    let reads = 0;
    const loader = createCatalogLoader(core, async (path) => {
      reads++;
      if (path.includes('sulky')) throw new Error('offline');
      return dataFile(path);
    });
    await expect(loader.loadCatalog('madeira-classic-40')).rejects.toThrow('catalog not cleared');
    await expect(loader.loadCatalog('no-such-chart')).rejects.toThrow('catalog not cleared');
    await expect(loader.loadCatalog('sulky-40')).rejects.toThrow('offline');
    await expect(loader.loadCatalog('sulky-40')).rejects.toThrow('offline');
    const first = await loader.loadCatalog('isacord-40');
    const second = await loader.loadCatalog('isacord-40');
    expect(reads).toBe(2);
    expect(second).toEqual(first);
    expect(second[0]).not.toBe(first[0]);
  });

  it('rejects a chart whose rows repeat a code or miss the count', async () => {
    const rows = [{ code: '1', hex: '#000000', name: '' }, { code: '1', hex: '#ffffff', name: '' }];
    const loader = createCatalogLoader(core, async () => JSON.stringify(rows));
    await expect(loader.loadCatalog('isacord-40')).rejects.toThrow('invalid catalog');
  });
});

describe('searching and sorting threads', () => {
  const familyOf = (e: PaletteEntry) => core.threadColorFacts([e.hex])[0]!.family;

  it('reads colour words in every language and other words in code and name', () => {
    const rot5 = filterThreads(core, sulky, 'rot 5');
    expect(rot5.length).toBeGreaterThan(0);
    expect(rot5.every((e) => familyOf(e) === 'red' && `${e.thread?.code} ${e.name}`.includes('5'))).toBe(true);
    const green = filterThreads(core, sulky, 'Grün');
    expect(green.length).toBeGreaterThan(0);
    expect(green.every((e) => familyOf(e) === 'green')).toBe(true);
    // "cream" is a colour word, so a thread named Cream outside the white family does not match.
    const cream = filterThreads(core, sulky, 'cream');
    expect(cream.every((e) => familyOf(e) === 'white')).toBe(true);
    expect(filterThreads(core, sulky, '')).toHaveLength(333);
    expect(matchesThreadQuery(core, sulky[0]!, 'CORNSILK 502')).toBe(true);
    expect(matchesThreadQuery(core, { ...sulky[0]!, name: 'Brûlée Łódź Straße' }, 'BRULEE lodz strasse')).toBe(true);
    // "creme" names the white family, so a yellow thread called Crème does not match it.
    expect(matchesThreadQuery(core, { ...sulky[0]!, name: 'Crème' }, 'creme')).toBe(false);
  });

  it('orders by colour with black, greys and white first, darkest first, and by number numerically', () => {
    const byColour = sortThreads(core, isacord, 'color');
    const facts = core.threadColorFacts(byColour.map((e) => e.hex));
    const neutral = facts.findIndex((f) => !f!.neutral);
    expect(byColour[0]!.hex).toBe('#000000');
    expect(facts.slice(0, neutral).every((f, i, all) => i === 0 || all[i - 1]!.lightness <= f!.lightness)).toBe(true);
    expect(facts.slice(neutral).every((f) => !f!.neutral)).toBe(true);
    const codes = sortThreads(core, [...sulky].reverse(), 'number').map((e) => e.thread!.code);
    expect(codes.slice(0, 3)).toEqual(['502', '505', '508']);
    expect(codes.every((c, i) => i === 0 || Number(codes[i - 1]) < Number(c))).toBe(true);
  });

  it('gives dark text on light swatches', () => {
    expect([swatchTextColor(core, '#ffffff'), swatchTextColor(core, '#0c082d'), swatchTextColor(core, '#efc810')]).toEqual(['#111111', '#ffffff', '#111111']);
  });
});

describe('thread suggestions', () => {
  it('never suggests the same free colour and lets the earlier of equal threads win', () => {
    const white: PaletteEntry = { id: 'w', name: 'Weiß', hex: '#ffffff' };
    const candidates = [white, ...isacord];
    const best = core.threadSuggestionsFor([white], candidates)[0]!.map((i) => candidates[i]!);
    expect(best.map((e) => e.id)).toEqual(['catalog:isacord-40:0010', 'catalog:isacord-40:0015', 'catalog:isacord-40:0017']);
    expect(core.threadSuggestions(white, candidates)).toEqual(core.threadSuggestionsFor([white], candidates)[0]);
  });

  it('answers the differences the native build computes', () => {
    // The same pairs as core/model/thread_match_test.cpp's hex cases.
    expect(core.colorDifference('#ffffff', '#ffffff')).toBe(0);
    expect(core.colorDifference('#ff0000', '#0000ff')).toBeCloseTo(52.8814, 4);
    expect(core.colorDifference('#efc810', 'nope')).toBeNull();
  });

  it('reuses a thread the palette holds, adds a new one and keeps the old colours', () => {
    const [t502, t505] = sulky;
    const palette: PaletteEntry[] = [{ id: 'a', name: '', hex: '#eec811' }, { id: 'b', name: '', hex: '#0c0830' }, { ...t505!, id: 'held' }];
    const change = suggestionChange(core, palette, [{ from: 'a', to: t502! }, { from: 'b', to: t505! }]);
    expect(change.palette.map((p) => p.id)).toEqual(['a', 'b', 'held', 'catalog:sulky-40:502']);
    expect(change.replacements).toEqual({ a: 'catalog:sulky-40:502', b: 'held' });
  });
});
