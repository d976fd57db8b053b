import { describe, expect, it, vi } from 'vitest';
import { createStitchFileStore, reportStitchTabs } from '../../stitch-files/stitch-file-store';
import { createTabRouter } from './tab-router';

const doc = { name: 'x', sourceFormat: 'dst', blocks: [], palette: [] } as const;

describe("the tab router's notice of the front tab", () => {
  it('reaches each listener until it stops listening', () => {
    const tabs = createTabRouter();
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = tabs.onFrontNotice(first);
    tabs.onFrontNotice(second);
    tabs.noticeFront();
    stopFirst();
    tabs.noticeFront();
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 2]);
  });

  it('comes from the stitch-file store only when its front tab changes', () => {
    const tabs = createTabRouter();
    const stitchFiles = createStitchFileStore();
    reportStitchTabs(tabs, stitchFiles);
    const fronts: boolean[] = [];
    tabs.onFrontNotice(() => fronts.push(tabs.otherTabInFront()));
    expect(tabs.otherTabInFront()).toBe(false);
    stitchFiles.getState().openDoc(doc);
    stitchFiles.getState().edit({ ...doc, name: 'y' });
    stitchFiles.getState().setActive(null);
    expect(fronts).toEqual([true, false]);
  });
});
