import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../../host/testing';

afterEach(() => {
  vi.unstubAllGlobals();
});

/** Fresh stores over a page with the given stored items, as at page load. */
async function load(items: Record<string, string> = {}) {
  const { storage } = stubPage({ storage: new MemoryStorage(items) });
  vi.resetModules();
  const [settings, reset, views, dialog, i18n] = await Promise.all([
    import('../../model/settings/settings-store'),
    import('./settings-reset'),
    import('../../editor/view-store'),
    import('./SettingsDialog'),
    import('../../messages/i18n'),
  ]);
  const stored = () => JSON.parse(storage.getItem('hemforge.settings.v1') ?? 'null');
  return { settings, reset, views, dialog, i18n, storage, stored, state: () => settings.settingsStore.getState() };
}

describe('the hoop list', () => {
  it('adds a hoop with rounded sizes and names it from the label', async () => {
    const { newHoop } = await import('./hoop-list');
    expect(newHoop(' Oval ', 129.6, 180.4)).toEqual({ name: 'Oval (130 × 180 mm)', widthMm: 130, heightMm: 180 });
    expect(newHoop('', 100, 100)).toEqual({ name: '100 × 100 mm', widthMm: 100, heightMm: 100 });
    expect(newHoop('Bad', 0.4, 100)).toBeNull();
    expect(newHoop('Bad', 100, -3)).toBeNull();
  });

  it('removing the default makes the first remaining hoop the default; the last hoop stays', async () => {
    const { removeHoop, defaultHoopIndex } = await import('./hoop-list');
    const a = { name: 'A (100 × 100 mm)', widthMm: 100, heightMm: 100 };
    const b = { name: 'B (120 × 180 mm)', widthMm: 120, heightMm: 180 };
    const c = { name: 'C (50 × 70 mm)', widthMm: 50, heightMm: 70 };
    const removed = removeHoop([a, b, c], { ...a }, 0)!;
    expect(removed.hoops).toEqual([b, c]);
    expect(removed.defaultHoop).toEqual(b);
    expect(removed.defaultHoop).not.toBe(b);
    expect(removeHoop([a, b, c], { ...c }, 1)).toEqual({ hoops: [a, c], defaultHoop: c });
    expect(removeHoop([a], { ...a }, 0)).toBeNull();
    // Equal in name and size counts; a default of the same name but another size marks no row.
    expect(defaultHoopIndex([a, b], { ...b })).toBe(1);
    expect(defaultHoopIndex([a, b], { ...b, widthMm: 121 })).toBe(-1);
  });
});

describe('the bad-angle dial', () => {
  it.each([
    ['near 47° snaps to 45°', Math.cos((47 * Math.PI) / 180), Math.sin((47 * Math.PI) / 180), 45],
    ['straight up is 90°', 0, 10, 90],
    ['past 180° continues from 0°', Math.cos((190 * Math.PI) / 180), Math.sin((190 * Math.PI) / 180), 10],
    ['just below 3 o’clock folds to 175°', 10, -0.5, 175],
    ['the centre itself is 0°', 0, 0, 0],
  ])('%s', async (_name, right, up, expected) => {
    const { pointerAngle } = await import('./bad-angle');
    expect(pointerAngle(right, up)).toBe(expected);
  });

  it('grabs the nearer hand by axial distance, a tie grabbing the start hand', async () => {
    const { nearerHand } = await import('./bad-angle');
    const range = { enabled: true, fromDeg: 55, toDeg: 75 };
    expect(nearerHand(range, 50)).toBe('fromDeg');
    expect(nearerHand(range, 80)).toBe('toDeg');
    expect(nearerHand(range, 65)).toBe('fromDeg');
    // 170° lies 65° from 55° the short way round but 95° from 75°.
    expect(nearerHand({ enabled: true, fromDeg: 10, toDeg: 100 }, 170)).toBe('fromDeg');
  });

  it('draws the zone counter-clockwise from the start hand, reduced into a half turn', async () => {
    const { zoneSweep } = await import('./bad-angle');
    expect([zoneSweep(55, 75), zoneSweep(170, 10), zoneSweep(75, 55)]).toEqual([20, 20, 160]);
  });
});

describe('the default palette', () => {
  it('hands the settings deep copies in which every colour is locked', async () => {
    const { withEntry, withNewEntry, withoutEntry } = await import('./palette-defaults');
    const thread = { code: '1001' };
    const palette = [
      { id: 'a', hex: '#000000', name: 'A', locked: true, thread },
      { id: 'b', hex: '#ffffff', name: 'B' },
    ];
    const changed = withEntry(palette, 1, { hex: '#ff0000' });
    expect(changed.map((e) => [e.hex, e.locked])).toEqual([['#000000', true], ['#ff0000', true]]);
    expect(changed[0]!.thread).toEqual(thread);
    expect(changed[0]!.thread).not.toBe(thread);
    expect(withNewEntry(palette, 'n', '#808080').at(-1)).toEqual({ id: 'n', hex: '#808080', name: '#808080', locked: true });
    expect(withoutEntry(palette, 0)!.map((e) => e.id)).toEqual(['b']);
    expect(withoutEntry([palette[0]!], 0)).toBeNull();
  });
});

describe('the fields of the stitch and machine tabs', () => {
  it.each([
    ['fill row spacing', 'fillSpacing', 0.15, 1, 0.01, 2],
    ['fill stitch length', 'fillStitchLength', 1, 7, 0.1, 1],
    ['fill pull compensation', 'fillPullComp', 0, 1, 0.05, 2],
    ['satin width', 'satinWidth', 1, 8, 0.1, 1],
    ['satin spacing', 'satinSpacing', 0.15, 1, 0.01, 2],
    ['longest satin stitch', 'satinMaxStitch', 0, 8, 0.1, 1],
    ['running stitch length', 'runningStitchLength', 1, 5, 0.1, 1],
    ['dynamic running strength', 'runningDynamic', 0, 10, 1, 0],
    ['appliqué placement', 'appliquePlacement', 1, 5, 0.1, 1],
    ['appliqué tack', 'appliqueTack', 1, 5, 0.1, 1],
    ['appliqué cover width', 'appliqueCoverWidth', 1.5, 6, 0.1, 1],
  ] as const)('%s runs %s', async (_name, field, min, max, step, digits) => {
    const { STITCH_DEFAULT_FIELDS } = await import('./stitch-fields');
    expect(STITCH_DEFAULT_FIELDS[field]).toMatchObject({ min, max, step, digits });
  });

  it.each([
    ['trimThresholdMm', 1, 30, 1, 0],
    ['tieStitchMm', 0.3, 2, 0.1, 1],
    ['machineSpeedSpm', 100, 1200, 50, 0],
  ] as const)('machine %s runs %s to %s', async (field, min, max, step, digits) => {
    const { MACHINE_FIELDS } = await import('./stitch-fields');
    expect(MACHINE_FIELDS[field]).toMatchObject({ key: field, min, max, step, digits });
  });

  it('stores a satin width clamped to what a new column may take', async () => {
    const { satinWidthSetting } = await import('./stitch-fields');
    expect([satinWidthSetting(12), satinWidthSetting(0.5), satinWidthSetting(3.2)]).toEqual([8, 1, 3.2]);
  });
});

describe('writing and resetting the settings', () => {
  it('a patch of one mode is stored at once and keeps the mode’s other values', async () => {
    const { state, stored } = await load();
    state().patch('fill', { spacingMm: 0.4 });
    expect(stored().fill).toMatchObject({ spacingMm: 0.4, angleDeg: 45, underlay: 'zigzag' });
    state().set('trimThresholdMm', 12);
    expect(stored()).toMatchObject({ trimThresholdMm: 12, fill: { spacingMm: 0.4 } });
  });

  // A changed value of every group; a reset of one group must restore only its own.
  const CHANGES = {
    general: { freehandSmoothing: 7, showCalcPause: true },
    hoops: { hoops: [{ name: 'Only (50 × 50 mm)', widthMm: 50, heightMm: 50 }], defaultHoop: { name: 'Only (50 × 50 mm)', widthMm: 50, heightMm: 50 } },
    colors: { defaultPalette: [{ id: 'x', hex: '#123456', name: 'X', locked: true }] },
    stitch: { maxSatinStitchMm: 5, runningDynamicStrength: 9 },
    machine: { trimThresholdMm: 20, tieStitchMm: 1.5, machineSpeedSpm: 900, badAngle: { enabled: true, fromDeg: 10, toDeg: 40 } },
    multihoop: { multiHoopEnabled: false, multiHoopOverlapMm: 30, stitchOverlapMm: 8 },
  } as const;

  it.each(Object.keys(CHANGES) as (keyof typeof CHANGES)[])('resetting %s restores that group only', async (group) => {
    const { settings, reset, state, stored } = await load();
    for (const changes of Object.values(CHANGES)) for (const [key, value] of Object.entries(changes)) state().set(key as never, structuredClone(value) as never);
    state().patch('fill', { spacingMm: 0.5 });
    reset.resetSettingsGroup(group, null);
    const factory = settings.defaultSettings();
    for (const [other, changes] of Object.entries(CHANGES)) {
      for (const [key, value] of Object.entries(changes)) {
        expect(stored()[key], `${key} after resetting ${group}`).toEqual(other === group ? factory[key as keyof typeof factory] : value);
      }
    }
    expect(stored().fill.spacingMm).toBe(group === 'stitch' ? 0.24 : 0.5);
  });

  it('resetting re-hooping also gives the window’s view the factory values; switching it reaches both', async () => {
    const { reset, views, state } = await load();
    const view = views.createViewStore();
    reset.setMultiHoopEnabled(false, view);
    expect([state().multiHoopEnabled, view.getState().multiHoop.enabled]).toEqual([false, false]);
    view.getState().setMultiHoop({ hoopOverlapMm: 40, stitchOverlapMm: 10, keepWhole: false });
    reset.resetSettingsGroup('multihoop', view);
    expect(view.getState().multiHoop).toMatchObject({ enabled: true, hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true });
    expect(state().multiHoopEnabled).toBe(true);
  });
});

describe('the dialog', () => {
  it('lists the six tabs in rail order and draws each pane from the stored settings', async () => {
    // Server rendering draws a store's first state, so the changed value comes from storage.
    const { dialog, i18n } = await load({ 'hemforge.settings.v1': JSON.stringify({ trimThresholdMm: 17 }) });
    const render = (tab: (typeof dialog.SETTINGS_TABS)[number]) => renderToStaticMarkup(<dialog.SettingsDialog onClose={() => {}} initialTab={tab} />);
    const tabs = [...render('general').matchAll(/role="tab" aria-selected="(true|false)" class="[^"]*">([^<]+)</g)].map((m) => m[2]);
    expect(tabs).toEqual(dialog.SETTINGS_TABS.map((id) => i18n.translate(`settings.tab.${id}` as never)));
    expect(render('machine')).toContain('value="17"');
    const checked = [...render('hoops').matchAll(/<input type="radio"[^>]*aria-label="([^"]+)"[^>]*checked=""/g)].map((m) => m[1]);
    expect(checked).toEqual([`${i18n.translate('settings.defaultHoop')}: 100 × 100 mm (bernette S)`]);
    for (const tab of ['stitch', 'machine', 'multihoop'] as const) expect(render(tab)).toContain(i18n.translate('settings.resetCard'));
    expect(render('general')).not.toContain(i18n.translate('settings.resetCard'));
    expect(render('general')).toContain(i18n.translate('handoff.enable'));
  });
});
