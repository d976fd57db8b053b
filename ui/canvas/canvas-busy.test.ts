import { describe, expect, it } from 'vitest';
import { createViewStore } from '../editor/view-store';
import { createGestureStore } from '../tools';
import { publishCanvasBusy } from './canvas-busy';

describe('the canvas busy flag', () => {
  it('follows what a gesture shows and the armed path knife, and clears when the canvas goes', () => {
    const view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
    const gesture = createGestureStore();
    const stop = publishCanvasBusy(gesture, view);
    const busy = () => view.getState().canvasBusy;
    expect(busy()).toBe(false);
    gesture.getState().set({ measurement: { a: { x: 0, y: 0 }, b: { x: 1, y: 0 } } });
    expect(busy()).toBe(true);
    gesture.getState().set({ measurement: null });
    expect(busy()).toBe(false);
    view.getState().setPendingKnifePath(true);
    expect(busy()).toBe(true);
    gesture.getState().set({ polyline: [{ x: 0, y: 0 }] });
    view.getState().setPendingKnifePath(false);
    expect(busy()).toBe(true);
    gesture.getState().set({ polyline: null });
    expect(busy()).toBe(false);
    gesture.getState().setJoinedDraft({ id: 'joined-draft' } as never);
    expect(busy()).toBe(true);
    stop();
    expect(busy()).toBe(false);
  });
});
