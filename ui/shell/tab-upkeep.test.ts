import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { testEditor, testEnv } from '../editor/store/testing';
import { MemoryStorage, stubPage } from '../host/testing';
import { createStitchFileStore } from '../stitch-files/stitch-file-store';
import { installTabUpkeep, type TabUpkeep } from './tab-upkeep';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => vi.unstubAllGlobals());

function recorded() {
  const said: string[] = [];
  const upkeep: TabUpkeep = {
    activate: (tab) => said.push(`activate ${tab}`),
    retain: (tabs) => said.push(`retain ${tabs.length}`),
    clearPreviewCaches: () => said.push('clear'),
  };
  return { said, upkeep };
}

describe('the upkeep of tabs', () => {
  it('activates the front tab, keeps only open tabs and clears the preview caches on a switch only', () => {
    stubPage({ storage: new MemoryStorage({}) });
    const { editor } = testEditor(testEnv(core));
    const stitchFiles = createStitchFileStore();
    const { said, upkeep } = recorded();
    const stop = installTabUpkeep({ editor, stitchFiles }, upkeep);
    const first = editor.getState().activeTabId;
    expect(said.splice(0)).toEqual([`activate ${first}`, 'retain 1']);

    editor.getState().setSelection([]);
    expect(said).toEqual([]);
    editor.getState().newTab();
    const second = editor.getState().activeTabId;
    expect(said.splice(0)).toEqual([`activate ${second}`, 'retain 2', 'clear']);

    stitchFiles.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks: [], palette: [] });
    const file = stitchFiles.getState().activeId!;
    expect(said.splice(0)).toEqual([`activate ${file}`, 'retain 3', 'clear']);
    stitchFiles.getState().closeTab(file);
    editor.getState().closeTab(first);
    expect(said.splice(0)).toEqual([`activate ${second}`, 'retain 2', 'clear', `activate ${second}`, 'retain 1']);
    stop();
    editor.getState().newTab();
    expect(said).toEqual([]);
  });
});
