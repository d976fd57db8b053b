import { readFileSync } from 'node:fs';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { testEditor, testEnv } from '../editor/store/testing';
import { setLocale } from '../messages/i18n';
import type { DocumentWindow } from '../window/document-window';
import type { RecoveryStorage } from '../window/recovery-slots';
import { type SiblingInfReader, openFileInTab, openOpenedFile } from './open-documents';
import { type DroppedFile, findDroppedInf, openDroppedFiles } from './open-dropped';

// Machine files of one design as other programs wrote them, with the thread list of one of them.
const fixtures = new URL('../../core/tests/data/machine-files/', import.meta.url);
const fixture = (name: string) => new Uint8Array(readFileSync(new URL(name, fixtures)));
const INF = fixture('random1-me.inf');
const DISPLAY_BLUE = '#2f6df0';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
beforeEach(() => setLocale('en'));

function setUp() {
  // Only project files join the recent designs; a machine file writes no slot.
  const written: string[] = [];
  const storage: RecoveryStorage = { getItem: () => null, setItem: (slot) => void written.push(slot), removeItem: () => {} };
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const toasts: [string, string][] = [];
  const target: DocumentWindow = { core, editor, stitchFiles, storage, notify: (kind, text) => toasts.push([kind, text]) };
  // The host's sibling reading: the thread list lies beside every design whose path says "with-inf".
  const asked: [string, string][] = [];
  const readInf: SiblingInfReader = async (path, format) => {
    asked.push([path, format]);
    return path.includes('with-inf') ? INF : null;
  };
  const tabs = () => stitchFiles.getState().tabs.map((id) => stitchFiles.getState().docs[id]!);
  return { target, stitchFiles, toasts, readInf, asked, tabs, written };
}

const stitchesOf = (blocks: readonly { stitches: readonly { cmd: string }[] }[]) =>
  blocks.reduce((n, b) => n + b.stitches.filter((s) => s.cmd === 'stitch').length, 0);
const dropped = (name: string, bytes: Uint8Array): DroppedFile => ({ name, arrayBuffer: async () => bytes.slice().buffer });

describe('opening a machine file by its path', () => {
  it.each([
    ['random1-me.dst', 'dst'],
    ['random1-me.exp', 'exp'],
    ['random1-ew.pes', 'pes'],
    ['random1-janome.jef', 'jef'],
    ['random1-me.tap', 'tap'],
    ['random1-wilcom-bernina.EXP', 'exp'],
  ])('opens %s in a stitch-file tab that knows its file', async (name, format) => {
    const { target, toasts, readInf, asked, tabs, written } = setUp();
    const path = `/home/me/Stick/${name}`;
    await openOpenedFile(target, { path, bytes: fixture(name) }, readInf);
    expect(toasts).toEqual([]);
    const [tab] = tabs();
    expect(tab).toMatchObject({ filePath: path, doc: { name, sourceFormat: format } });
    const plan = core.openStitchFile(name, fixture(name), null, 600);
    expect(stitchesOf(tab!.doc.blocks)).toBe(plan.stats.stitchCount);
    expect(stitchesOf(tab!.doc.blocks)).toBeGreaterThan(10);
    // The road asks for a companion by the opened path; which formats keep one there is the reader's rule.
    expect(asked).toEqual([[path, format]]);
    expect(written).toEqual([]);
  });

  it('takes the colours of the thread list beside an EXP or DST, and the display colours without one', async () => {
    const listed = core.openStitchFile('rose.dst', fixture('random1-me.dst'), INF, 600).threadOrder.map((c) => c.hex);
    expect(listed[0]).not.toBe(DISPLAY_BLUE);
    for (const name of ['random1-me.dst', 'random1-me.exp']) {
      const { target, readInf, tabs } = setUp();
      await openOpenedFile(target, { path: `/d/with-inf/${name}`, bytes: fixture(name) }, readInf);
      await openOpenedFile(target, { path: `/d/plain/${name}`, bytes: fixture(name) }, readInf);
      const [withInf, plain] = tabs();
      expect(withInf!.doc.blocks.map((b) => b.color.hex), name).toEqual(listed.slice(0, withInf!.doc.blocks.length));
      expect(plain!.doc.blocks[0]!.color.hex, name).toBe(DISPLAY_BLUE);
    }
  });

  it('shows the tab of a path already open instead of a second copy', async () => {
    const { target, stitchFiles, toasts, readInf, tabs } = setUp();
    const path = '/d/rose.pes';
    await openOpenedFile(target, { path, bytes: fixture('random1-ew.pes') }, readInf);
    await openOpenedFile(target, { path: '/d/tulip.jef', bytes: fixture('random1-me.jef') }, readInf);
    await openOpenedFile(target, { path, bytes: fixture('random1-ew.pes') }, readInf);
    expect(tabs().map((t) => t.filePath)).toEqual([path, '/d/tulip.jef']);
    expect(stitchFiles.getState().active()!.filePath).toBe(path);
    expect(toasts).toEqual([['ok', '“rose.pes” is already open.']]);
  });

  it.each([
    ['a DST shorter than its header', { path: '/d/short.dst', bytes: new Uint8Array(10) }, 'DST: file shorter than the 512-byte header'],
    ['a format only written', { path: '/d/rose.vp3', bytes: fixture('random1-me.vp3') }, 'Unsupported stitch file: rose.vp3'],
    ['a file the host could not read', { path: '/d/gone.jef', error: 'No such file or directory' }, 'No such file or directory'],
  ])('says why %s does not open, and opens no tab', async (_case, file, reason) => {
    const { target, toasts, readInf, tabs } = setUp();
    await openOpenedFile(target, file, readInf);
    expect(tabs()).toEqual([]);
    expect(toasts).toEqual([['err', `The stitch file could not be read: ${reason}`]]);
  });

  it('refuses a name of no kind it opens with a message, never silently', async () => {
    const { target, toasts, tabs } = setUp();
    await openFileInTab(target, { name: 'notes.txt', path: '/d/notes.txt', bytes: new Uint8Array(3) });
    expect(tabs()).toEqual([]);
    expect(toasts).toEqual([['err', '“notes.txt” cannot be opened here.']]);
  });
});

describe('dropped files', () => {
  it.each([
    ['rose.dst', ['rose.inf'], 'rose.inf'],
    ['Rose.EXP', ['ROSE.INF', 'rose.pes'], 'ROSE.INF'],
    ['rose.v2.dst', ['rose.inf', 'rose.v2.inf'], 'rose.v2.inf'],
    ['rose.dst', ['tulip.inf', 'rose.bmp'], null],
    // Only EXP and DST keep their colours in a thread list.
    ['rose.pes', ['rose.inf'], null],
    ['rose.tap', ['rose.inf'], null],
  ])('pair %s with the thread list of its name among %j', (design, others, expected) => {
    const files = [design, ...others].map((name) => ({ name }));
    expect(findDroppedInf(files, design)?.name ?? null).toBe(expected);
  });

  it('open each design with its dropped thread list, and never a thread list by itself', async () => {
    const { target, toasts, tabs } = setUp();
    await openDroppedFiles(target, [
      dropped('rose.dst', fixture('random1-me.dst')),
      dropped('ROSE.inf', INF),
      dropped('tulip.tap', fixture('random1-me.tap')),
      dropped('lonely.inf', INF),
      dropped('broken.dst', new Uint8Array(20)),
    ]);
    expect(tabs().map((t) => [t.doc.name, t.filePath])).toEqual([
      ['rose.dst', undefined],
      ['tulip.tap', undefined],
    ]);
    const listed = core.openStitchFile('rose.dst', fixture('random1-me.dst'), INF, 600).threadOrder.map((c) => c.hex);
    expect(tabs()[0]!.doc.blocks[0]!.color.hex).toBe(listed[0]);
    expect(tabs()[1]!.doc.blocks[0]!.color.hex).toBe(DISPLAY_BLUE);
    expect(toasts).toEqual([
      ['err', '“lonely.inf” cannot be opened here.'],
      ['err', 'The stitch file could not be read: DST: file shorter than the 512-byte header'],
    ]);
  });
});
