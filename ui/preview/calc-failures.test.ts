import { describe, expect, it } from 'vitest';
import { createCalcFailureStore, failuresOfTab } from './calc-failures';
import { failureReason } from '../canvas/FailurePanel';

const fillFailed = { message: 'x', diagnostic: { stage: 'fill', objectId: 'a', messageKey: 'compute.invalidParameters' } };

describe('calculation failures', () => {
  it('records, ignores a repeat, and clears one area of one tab', () => {
    const store = createCalcFailureStore();
    store.getState().reportCalcFailure('preview', 't1', true, fillFailed);
    store.getState().reportCalcFailure('check', 't1', true, fillFailed);
    const before = store.getState();
    store.getState().reportCalcFailure('preview', 't1', true, fillFailed);
    expect(store.getState()).toBe(before);
    store.getState().reportCalcFailure('check', 't1', false);
    expect([...store.getState().failed]).toEqual(['t1|preview']);
    expect(store.getState().messages).toEqual({ 't1|preview': 'compute.invalidParameters' });
    const cleared = store.getState();
    store.getState().reportCalcFailure('check', 't1', false);
    expect(store.getState()).toBe(cleared);
  });

  it('lists one entry per object, stage and reason, taking the stage from the area when the diagnostic has none', () => {
    const store = createCalcFailureStore();
    store.getState().reportCalcFailure('preview', 't1', true, fillFailed);
    store.getState().reportCalcFailure('counts', 't1', true, fillFailed);
    store.getState().reportCalcFailure('check', 't1', true, { message: 'y' });
    store.getState().reportCalcFailure('preview', 't2', true, fillFailed);
    expect(failuresOfTab(store.getState(), 't1').map((e) => [e.diagnostic.objectId, e.stage])).toEqual([
      ['a', 'fill'],
      [undefined, 'check'],
    ]);
  });

  it('forgets closed tabs and their reveal; a retry clears all and counts', () => {
    const store = createCalcFailureStore();
    store.getState().reportCalcFailure('preview', 't1', true, fillFailed);
    store.getState().reportCalcFailure('preview', 't2', true, fillFailed);
    store.getState().requestReveal('t2', 'a');
    store.getState().pruneCalcFailures(['t1']);
    expect([...store.getState().failed]).toEqual(['t1|preview']);
    expect(store.getState().reveal).toBeNull();
    store.getState().retryCalculations();
    expect(store.getState()).toMatchObject({ failed: new Set(), retryCount: 1 });
  });

  it('words the reason from the key, with the missing-characters text for a font without parameters', () => {
    expect(failureReason({ diagnostic: { messageKey: 'fonts.missing' } })).toBe('The text contains characters missing from the embroidery font.');
    expect(failureReason({ diagnostic: {} })).toBe('No more specific cause is available for this error.');
    expect(failureReason({ diagnostic: {}, messageKey: 'compute.invalidParameters' })).toMatch(/stitch parameters are invalid/);
  });
});
