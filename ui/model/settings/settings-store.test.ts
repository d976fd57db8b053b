import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../../host/testing';

type Store = typeof import('./settings-store');
const KEY = 'hemforge.settings.v1';
const SATIN_FLAG = 'hemforge.migrate.satinMax8';
const FILL_FLAG = 'hemforge.migrate.fillUnderlayZigzag';

async function load(items: Record<string, string> = {}) {
  const { storage } = stubPage({ storage: new MemoryStorage(items) });
  vi.resetModules();
  const store: Store = await import('./settings-store');
  const stored = () => JSON.parse(storage.getItem(KEY) ?? 'null');
  return { store, storage, stored, state: () => store.settingsStore.getState() };
}

const withSettings = (settings: object, flags: Record<string, string> = {}) => ({ [KEY]: JSON.stringify(settings), ...flags });
const BOTH_FLAGS = { [SATIN_FLAG]: '1', [FILL_FLAG]: '1' };

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('loading', () => {
  it('gives the defaults on empty storage and marks the fill-underlay migration done', async () => {
    const { store, state, storage } = await load();
    const { set: _set, patch: _patch, reset: _reset, resetGroup: _group, resetInventory: _inventory, ...settings } = state();
    expect(settings).toEqual(store.defaultSettings());
    expect(settings.hoops).toHaveLength(18);
    expect(settings.defaultHoop.name).toBe('bernette S (100 × 100 mm)');
    expect(settings.defaultPalette.map((entry) => entry.id)).toHaveLength(12);
    expect(settings.defaultPalette.every((entry) => entry.locked)).toBe(true);
    expect(storage.getItem(FILL_FLAG)).toBe('1');
    expect(storage.getItem(KEY)).toBeNull();
  });

  it.each<[string, Record<string, string>, (s: Store['settingsStore'] extends { getState(): infer S } ? S : never) => unknown, unknown]>([
    ['invalid JSON gives the defaults', { [KEY]: '{oops' }, (s) => s.maxSatinStitchMm, 8],
    ['a stored number gives the defaults', { [KEY]: '5' }, (s) => s.hoops.length, 18],
    ['checkDesktopUpdates is off only when stored as false', withSettings({ checkDesktopUpdates: 0 }), (s) => s.checkDesktopUpdates, true],
    ['checkDesktopUpdates stored false', withSettings({ checkDesktopUpdates: false }), (s) => s.checkDesktopUpdates, false],
    ['holdContextMenu is on only when stored as true', withSettings({ holdContextMenu: 'yes' }), (s) => s.holdContextMenu, false],
    ['unknown keys come along', withSettings({ futureKey: 3 }), (s) => (s as unknown as { futureKey: number }).futureKey, 3],
    ['machine values are taken as stored', withSettings({ trimThresholdMm: -1 }, BOTH_FLAGS), (s) => s.trimThresholdMm, -1],
    ['fill overlays the defaults and loses turnStyle', withSettings({ fill: { spacingMm: 0.3, turnStyle: 'x' } }), (s) => s.fill, { mode: 'fill', angleDeg: 45, spacingMm: 0.3, maxStitchLenMm: 4, underlay: 'zigzag', pullCompMm: 0.2, pattern: 'standard' }],
    ['a satin width of 12 loads as 8', withSettings({ satin: { widthMm: 12 } }), (s) => s.satin.widthMm, 8],
    ['a satin width of 0.5 loads as 1', withSettings({ satin: { widthMm: 0.5 } }), (s) => s.satin.widthMm, 1],
    ['a non-finite satin width loads as 1', withSettings({ satin: { widthMm: 'wide', autoDensity: true } }), (s) => s.satin, { mode: 'satin', style: 'auto', widthMm: 1, spacingMm: 0.24, underlay: 'zigzag', cap: 'auto' }],
    ['hoops that are all invalid give the inventory', withSettings({ hoops: [{ name: 'a', widthMm: 0, heightMm: 10 }] }), (s) => s.hoops.length, 18],
    ['one valid hoop of two is kept alone', withSettings({ hoops: [{ name: 'a', widthMm: 10, heightMm: 20, mountSide: 'top' }, { name: 7, widthMm: 10, heightMm: 20 }] }), (s) => s.hoops, [{ name: 'a', widthMm: 10, heightMm: 20 }]],
    ['a known mount side is kept', withSettings({ hoops: [{ name: 'a', widthMm: 10, heightMm: 20, mountSide: 'inner' }] }), (s) => s.hoops[0]!.mountSide, 'inner'],
    ['a stored palette gets locked entries', withSettings({ defaultPalette: [{ id: 'x', hex: '#000000', name: 'X', locked: false }] }), (s) => s.defaultPalette, [{ id: 'x', hex: '#000000', name: 'X', locked: true }]],
    ['an empty stored palette gives the default palette', withSettings({ defaultPalette: [] }), (s) => s.defaultPalette.length, 12],
    ['ith allowance 6 without a seam offset is the older default', withSettings({ ith: { allowanceMm: 6 } }), (s) => s.ith.allowanceMm, 5],
    ['ith allowance 6 with a seam offset is kept', withSettings({ ith: { allowanceMm: 6, frontSeamOffsetMm: 1 } }), (s) => s.ith, { stitchLenMm: 2.5, passes: 2, frontSeamOffsetMm: 1, allowanceMm: 6 }],
    ['ith reads the back seam inset of older settings', withSettings({ ith: { backSeamInsetMm: 2, stitchLenMm: 9, passes: 3 } }), (s) => s.ith, { stitchLenMm: 2.5, passes: 2, frontSeamOffsetMm: 2, allowanceMm: 5 }],
  ])('%s', async (_, items, read, expected) => {
    const { state } = await load(items);
    expect(read(state())).toEqual(expected);
  });
});

describe('migrations', () => {
  it.each<[string, Record<string, string>, (s: ReturnType<Awaited<ReturnType<typeof load>>['state']>) => unknown, unknown, boolean]>([
    ['a stored satin maximum of 4 becomes 8 once', withSettings({ maxSatinStitchMm: 4 }), (s) => s.maxSatinStitchMm, 8, true],
    ['after the flag a satin maximum of 4 stays', withSettings({ maxSatinStitchMm: 4 }, BOTH_FLAGS), (s) => s.maxSatinStitchMm, 4, false],
    ['a centre zigzag fill underlay becomes zigzag', withSettings({ fill: { underlay: 'centerZigzag' } }, { [SATIN_FLAG]: '1' }), (s) => s.fill.underlay, 'zigzag', true],
    ['after the flag a centre zigzag underlay is kept', withSettings({ fill: { underlay: 'centerZigzag' } }, BOTH_FLAGS), (s) => s.fill.underlay, 'centerZigzag', false],
    ['the old bernette M becomes 120 mm wide', withSettings({ hoops: [{ name: 'bernette M (130 × 180 mm)', widthMm: 130, heightMm: 180 }], defaultHoop: { name: 'bernette M (130 × 180 mm)', widthMm: 130, heightMm: 180 } }, BOTH_FLAGS), (s) => [s.hoops[0], s.defaultHoop], [{ name: 'bernette M (120 × 180 mm)', widthMm: 120, heightMm: 180 }, { name: 'bernette M (120 × 180 mm)', widthMm: 120, heightMm: 180 }], true],
    ['a renamed hoop of other size is left alone', withSettings({ hoops: [{ name: 'bernette M (130 × 180 mm)', widthMm: 131, heightMm: 180 }] }, BOTH_FLAGS), (s) => s.hoops[0]!.widthMm, 131, false],
    ['a stored turnStyle is cleaned out of storage', withSettings({ fill: { turnStyle: 'round' } }, BOTH_FLAGS), (s) => 'turnStyle' in s.fill, false, true],
  ])('%s', async (_, items, read, expected, persisted) => {
    const { state, stored, storage } = await load(items);
    expect(read(state())).toEqual(expected);
    expect(storage.writes > 0 && stored() !== null && storage.getItem(KEY) !== items[KEY]).toBe(persisted);
    expect(storage.getItem(SATIN_FLAG)).toBe('1');
    expect(storage.getItem(FILL_FLAG)).toBe('1');
  });

  it('keeps a satin maximum of 4 that the user sets after the migration', async () => {
    const first = await load(withSettings({ maxSatinStitchMm: 4 }));
    first.state().set('maxSatinStitchMm', 4);
    const items = { [KEY]: first.storage.getItem(KEY)!, [SATIN_FLAG]: '1', [FILL_FLAG]: '1' };
    const again = await load(items);
    expect(again.state().maxSatinStitchMm).toBe(4);
  });

  it('falls back to the defaults when storage cannot be read', async () => {
    const storage = new MemoryStorage(withSettings({ maxSatinStitchMm: 3 }));
    storage.failing = true;
    stubPage({ storage });
    vi.resetModules();
    const store: Store = await import('./settings-store');
    expect(store.settingsStore.getState().maxSatinStitchMm).toBe(8);
  });
});

describe('operations and reset groups', () => {
  it('persists every change, so a reload keeps earlier ones', async () => {
    const { state, storage } = await load();
    state().set('badAngle', { enabled: true, fromDeg: 50, toDeg: 70 });
    state().set('trimThresholdMm', 5);
    state().patch('fill', { spacingMm: 0.4 });
    const again = await load({ [KEY]: storage.getItem(KEY)!, ...BOTH_FLAGS });
    expect(again.state().badAngle).toEqual({ enabled: true, fromDeg: 50, toDeg: 70 });
    expect(again.state().trimThresholdMm).toBe(5);
    expect(again.state().fill.spacingMm).toBe(0.4);
    expect(again.state().fill.angleDeg).toBe(45);
  });

  it('keeps the change in the page when storage cannot be written', async () => {
    const { state, storage } = await load();
    storage.failing = true;
    state().set('checkDesktopUpdates', false);
    expect(state().checkDesktopUpdates).toBe(false);
  });

  const CHANGED = {
    checkDesktopUpdates: false,
    freehandSmoothing: 3,
    showCalcPause: true,
    holdContextMenu: true,
    hoops: [{ name: 'Mine', widthMm: 90, heightMm: 90 }],
    defaultHoop: { name: 'Mine', widthMm: 90, heightMm: 90 },
    defaultPalette: [{ id: 'p', hex: '#123456', name: 'P', locked: true }],
    ith: { stitchLenMm: 3, passes: 1, frontSeamOffsetMm: 1, allowanceMm: 8 },
    fill: { mode: 'fill', spacingMm: 0.5 },
    maxSatinStitchMm: 6,
    runningDynamicStrength: 2,
    trimThresholdMm: 3,
    tieStitchMm: 1,
    machineSpeedSpm: 900,
    badAngle: { enabled: true, fromDeg: 10, toDeg: 20 },
    multiHoopEnabled: false,
    multiHoopOverlapMm: 20,
    multiHoopKeepWhole: false,
    stitchOverlapMm: 8,
    hideStatusBar: true,
  } as const;

  it.each<[string, (s: ReturnType<Awaited<ReturnType<typeof load>>['state']>) => void, string[]]>([
    ['resetGroup general', (s) => s.resetGroup('general'), ['checkDesktopUpdates', 'freehandSmoothing', 'showCalcPause', 'holdContextMenu']],
    ['resetGroup hoops', (s) => s.resetGroup('hoops'), ['hoops', 'defaultHoop']],
    ['resetGroup colors', (s) => s.resetGroup('colors'), ['defaultPalette']],
    ['resetGroup stitch', (s) => s.resetGroup('stitch'), ['ith', 'fill', 'maxSatinStitchMm', 'runningDynamicStrength']],
    ['resetGroup machine', (s) => s.resetGroup('machine'), ['trimThresholdMm', 'tieStitchMm', 'machineSpeedSpm', 'badAngle']],
    ['resetGroup multihoop', (s) => s.resetGroup('multihoop'), ['multiHoopEnabled', 'multiHoopOverlapMm', 'multiHoopKeepWhole', 'stitchOverlapMm']],
    ['resetInventory', (s) => s.resetInventory(), ['hoops', 'defaultHoop', 'defaultPalette']],
    ['reset', (s) => s.reset(), Object.keys(CHANGED).filter((key) => !['hoops', 'defaultHoop', 'defaultPalette'].includes(key))],
  ])('%s restores exactly its keys', async (_, run, restored) => {
    const { state, store, stored } = await load();
    for (const [key, value] of Object.entries(CHANGED)) state().set(key as never, structuredClone(value) as never);
    run(state());
    const defaults = store.defaultSettings() as unknown as Record<string, unknown>;
    const now = state() as unknown as Record<string, unknown>;
    for (const key of Object.keys(CHANGED)) {
      const expected = restored.includes(key) ? defaults[key] : (CHANGED as Record<string, unknown>)[key];
      expect(now[key], key).toEqual(expected);
      expect(stored()[key], `stored ${key}`).toEqual(expected);
    }
  });
});

describe('readers and hoop helpers', () => {
  it('hands out copies that cannot change the settings', async () => {
    const { store, state } = await load(withSettings({ satin: { widthMm: 3 } }, BOTH_FLAGS));
    const palette = store.defaultPalette();
    palette[0]!.name = 'changed';
    store.defaultHoop().widthMm = 1;
    expect(state().defaultPalette[0]!.name).toBe('Schwarz');
    expect(state().defaultHoop.widthMm).toBe(100);
    state().set('satin', { ...state().satin, widthMm: 20, autoDensity: true });
    expect(store.satinDefaults()).toMatchObject({ widthMm: 8 });
    expect('autoDensity' in store.satinDefaults()).toBe(false);
    expect(store.ithDefaultsFor({ kind: 'pouch', allowanceMm: 9 })).toEqual({ kind: 'pouch', stitchLenMm: 2.5, passes: 2, frontSeamOffsetMm: 0.5, allowanceMm: 5 });
  });

  it.each<[string, string]>([
    ['bernette S (100 × 100 mm)', '100 × 100 mm (bernette S)'],
    ['6" × 10" (160 × 260 mm)', '160 × 260 mm (6" × 10")'],
    ['My hoop', 'My hoop'],
  ])('hoopDisplayName(%s) is %s', async (name, shown) => {
    const { store } = await load();
    expect(store.hoopDisplayName(name)).toBe(shown);
  });

  it('gives the mount side, "left" when a hoop has none', async () => {
    const { store, state } = await load();
    expect(state().hoops.map(store.hoopMountSide).filter((side) => side !== 'left')).toEqual(['both']);
  });
});
