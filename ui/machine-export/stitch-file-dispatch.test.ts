import { readFileSync, readdirSync } from 'node:fs';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import type { NamedFile } from '../host/document-refs';
import { createJefStopNotice } from './jef-stop-notice';
import { type StitchFileStore, createStitchFileStore } from '../stitch-files/stitch-file-store';
import {
  type StitchFileRoad,
  exportStitchDocument,
  exportStitchDocumentAll,
  openStitchFileTab,
  saveStitchDocument,
} from './stitch-file-dispatch';

// The sample machine files of three designs, as several programs wrote them.
const fixtures = new URL('../../core/tests/data/machine-files/', import.meta.url);
const machineFiles = readdirSync(fixtures).filter((name) => /\.(dst|exp|tap|pes|pec|jef|vp3|xxx)$/i.test(name));

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  core.useUuidSource('sequence');
});

let stitchFiles: StitchFileStore;
let exported: { files: readonly NamedFile[]; destination: string }[];
let saved: unknown[][];
let road: StitchFileRoad;

beforeEach(() => {
  let next = 0;
  stitchFiles = createStitchFileStore(() => `tab-${++next}`);
  exported = [];
  saved = [];
  road = {
    core,
    stitchFiles,
    readDocument: async (bytes) => new TextDecoder().decode(bytes),
    save: async (...args) => {
      saved.push(args);
      return '/home/me/Documents/Rose.tsrstitch';
    },
    exportFiles: async (files, destination) => {
      exported.push({ files, destination });
      return { count: files.length };
    },
    stopNotice: createJefStopNotice(() => null),
    machineSpeedSpm: () => 600,
  };
});

const bytes = (name: string) => new Uint8Array(readFileSync(new URL(name, fixtures)));
const companion = (name: string) => {
  const inf = name.replace(/\.[^.]*$/, '.inf');
  return machineFiles.includes(inf) || readdirSync(fixtures).includes(inf) ? bytes(inf) : null;
};
const front = () => stitchFiles.getState().active()!;
const stitchCount = (blocks: readonly StitchBlock[]) =>
  blocks.reduce((n, b) => n + b.stitches.filter((s) => s.cmd === 'stitch').length, 0);
// Blocks as they stand, without the ids: every reading makes new block ids,
// and a stitch document keeps colours by their thread, not by id.
const content = (blocks: readonly StitchBlock[]) =>
  blocks.map(({ id: _id, color: { id: _colorId, ...color }, ...rest }) => ({ ...rest, color }));

function doc(blocks: readonly Partial<StitchBlock>[], name = 'rose.dst'): StitchDoc {
  const color = { id: 'red', name: 'Red', hex: '#cc2222' };
  return {
    name,
    sourceFormat: 'dst',
    palette: [color],
    blocks: blocks.map((b, i) => ({
      id: `b${i}`,
      color,
      stitches: [
        { x: 0, y: 0, cmd: 'stitch' },
        { x: 1, y: 1, cmd: 'stitch' },
      ],
      ...b,
    })),
  };
}

describe('opening stitch files into tabs', () => {
  it.each(machineFiles)('%s', async (name) => {
    if (!core.stitchFormatFromName(name)) {
      await expect(openStitchFileTab(road, { name, bytes: bytes(name) })).rejects.toThrow(`Unsupported stitch file: ${name}`);
      expect(stitchFiles.getState().tabs).toEqual([]);
      return;
    }
    const plan = core.openStitchFile(name, bytes(name), companion(name));
    await openStitchFileTab(road, { name, bytes: bytes(name) }, companion(name));
    const opened = front();
    expect(opened.doc.name).toBe(name);
    expect(opened.doc).toBe(opened.saved);
    expect(stitchCount(opened.doc.blocks)).toBe(plan.stats.stitchCount);
    expect(opened.doc.blocks.length).toBe(plan.stats.colorChanges + 1);
    for (const block of opened.doc.blocks) expect(opened.doc.palette.map((c) => c.id)).toContain(block.color.id);

    // Saved as a stitch document and opened again: the same blocks.
    const text = core.serializeStitchDoc(opened.doc);
    await openStitchFileTab(road, { name: 'again.TSRSTITCH', bytes: new TextEncoder().encode(text) });
    expect(stitchFiles.getState().tabs.length).toBe(2);
    expect(content(front().doc.blocks)).toEqual(content(opened.doc.blocks));
  });

  it('refuses another extension by name', async () => {
    await expect(openStitchFileTab(road, { name: 'rose.abc', bytes: new Uint8Array(4) })).rejects.toThrow(
      'Unsupported stitch file: rose.abc',
    );
  });

  it('completes the palette of a stitch document with its blocks colours', async () => {
    const text = core.serializeStitchDoc({ ...doc([{}, { color: { id: 'blue', name: 'Blue', hex: '#2222cc' } }]), palette: [] });
    await openStitchFileTab(road, { name: 'rose.hfstitch', bytes: new TextEncoder().encode(text) });
    expect(front().doc.palette.map((c) => c.hex)).toEqual(['#cc2222', '#2222cc']);
  });
});

describe('saving the front stitch document', () => {
  it.each([
    ['an empty name', '', 'stickdatei.tsrstitch'],
    ['a machine file name', 'rose.dst', 'rose.tsrstitch'],
  ])('offers a file name after %s', async (_case, name, offered) => {
    stitchFiles.getState().openDoc(doc([{}], name));
    expect(await saveStitchDocument(road)).toBe(true);
    expect(saved[0]![0]).toBe('stitch');
    expect(saved[0]![3]).toBe(offered);
    expect(saved[0]![4]).toBeNull();
    expect(saved[0]![5]).toBe('stitch:tab-1');
  });

  it('takes the saved file name as one undo step and remembers the path', async () => {
    stitchFiles.getState().openDoc(doc([{}], 'rose.dst'));
    await saveStitchDocument(road, () => 'data:image/png;base64,AA==', true);
    expect(saved[0]![2]).toBe('data:image/png;base64,AA==');
    expect(saved[0]![6]).toBe(true);
    expect(front().doc.name).toBe('Rose');
    expect(front().filePath).toBe('/home/me/Documents/Rose.tsrstitch');
    expect(front().doc).toBe(front().saved);
    stitchFiles.getState().undo();
    expect(front().doc.name).toBe('rose.dst');
    expect(front().doc).not.toBe(front().saved);
  });

  it('keeps an edit made while saving', async () => {
    stitchFiles.getState().openDoc(doc([{}]));
    road = {
      ...road,
      save: async () => {
        stitchFiles.getState().edit(doc([{}, {}]));
        return '/x/Rose.tsrstitch';
      },
    };
    await saveStitchDocument(road);
    expect(front().doc.blocks.length).toBe(2);
    expect(front().doc).not.toBe(front().saved);
  });

  it('saves nothing without a front tab, while a conversion runs, or when the user cancels', async () => {
    expect(await saveStitchDocument(road)).toBe(false);
    stitchFiles.getState().openDoc(doc([{}]));
    stitchFiles.setState({ liveWorkBusy: true });
    expect(await saveStitchDocument(road)).toBe(false);
    stitchFiles.setState({ liveWorkBusy: false });
    road = { ...road, save: async () => null };
    const before = front();
    expect(await saveStitchDocument(road)).toBeNull();
    expect(front()).toBe(before);
  });
});

describe('exporting the front stitch document', () => {
  it('writes one file of the format, an EXP with its side files', async () => {
    stitchFiles.getState().openDoc(doc([{}, {}], 'rose.dst'));
    await exportStitchDocument(road, 'pes');
    expect(exported[0]!.destination).toBe('file');
    expect(exported[0]!.files.map((f) => f.name)).toEqual(['rose.pes']);
    const picture = vi.fn(() => new Uint8Array(100 * 100 * 4).fill(255));
    await exportStitchDocument(road, 'exp', picture);
    expect(picture).toHaveBeenCalledWith(expect.objectContaining({ stitches: expect.any(Array) }), 100);
    expect(exported[1]!.files[0]!.sidecars!.map((s) => s.ext)).toEqual(['inf', 'bmp']);
  });

  it('writes every format into a folder', async () => {
    stitchFiles.getState().openDoc(doc([{}]));
    expect(await exportStitchDocumentAll(road)).toEqual({ count: 7 });
    expect(exported[0]!.destination).toBe('folder');
    expect(exported[0]!.files.map((f) => f.name)).toEqual(['rose.exp', 'rose.dst', 'rose.pes', 'rose.jef', 'rose.vp3', 'rose.xxx', 'rose.tap']);
    expect(exported[0]!.files[0]!.sidecars!.map((s) => s.ext)).toEqual(['inf']);
  });

  it.each<[string, () => void]>([
    ['every block hidden', () => stitchFiles.getState().openDoc(doc([{ hidden: true }, { hidden: true }]))],
    ['no front tab', () => {}],
    ['a conversion running', () => {
      stitchFiles.getState().openDoc(doc([{}]));
      stitchFiles.setState({ liveWorkBusy: true });
    }],
  ])('exports nothing with %s', async (_case, arrange) => {
    arrange();
    expect(await exportStitchDocument(road, 'dst')).toBeNull();
    expect(await exportStitchDocumentAll(road)).toBeNull();
    expect(exported).toEqual([]);
  });

  it('asks before machine stops go into a JEF file and exports nothing when declined', async () => {
    const notice = createJefStopNotice(() => null);
    road = { ...road, stopNotice: notice };
    stitchFiles.getState().openDoc(doc([{ stitches: [{ x: 0, y: 0, cmd: 'stitch' }, { x: 1, y: 0, cmd: 'stop' }, { x: 2, y: 0, cmd: 'stitch' }] }]));
    const declined = exportStitchDocument(road, 'jef');
    await vi.waitFor(() => expect(notice.getState().open).toBe(true));
    // A second request while one waits is refused at once.
    expect(await notice.getState().request('jef', { stitches: [{ x: 0, y: 0, cmd: 'stop' }] })).toBe(false);
    notice.getState().dismiss(false, false);
    expect(await declined).toBeNull();
    const accepted = exportStitchDocument(road, 'jef');
    await vi.waitFor(() => expect(notice.getState().open).toBe(true));
    notice.getState().dismiss(true, false);
    expect(await accepted).toEqual({ count: 1 });
    // DST files have stops of their own: no question.
    expect(await exportStitchDocument(road, 'dst')).toEqual({ count: 1 });
  });
});
