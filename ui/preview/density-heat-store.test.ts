import { describe, expect, it } from 'vitest';
import { FLASH_MS, createDensityHeatStore } from './density-heat-store';

describe('the problem ping', () => {
  it('clears a flash after 1.8 s unless a newer one replaced it, and when the panel closes', () => {
    const pending: { f: () => void; ms: number }[] = [];
    const store = createDensityHeatStore({ set: (f, ms) => pending.push({ f, ms }) });
    store.getState().setPanelOpen(true);
    store.getState().flashAt({ x: 1, y: 2 });
    store.getState().flashAt({ x: 3, y: 4 });
    expect(pending.map((p) => p.ms)).toEqual([FLASH_MS, FLASH_MS]);
    pending[0]!.f();
    expect(store.getState().flash).toMatchObject({ x: 3, y: 4 });
    pending[1]!.f();
    expect(store.getState().flash).toBeNull();
    store.getState().flashAt({ x: 5, y: 6 });
    store.getState().setPanelOpen(false);
    expect(store.getState()).toMatchObject({ panelOpen: false, flash: null, showHeat: true });
  });
});
