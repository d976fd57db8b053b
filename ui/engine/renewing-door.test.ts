import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { type CoreAnswer, type CoreDoor, coreOf, doorOf, loadCoreDoor } from './core';
import { MAX_DOCUMENT_TEXT_BYTES } from './operations/files';
import { renewingDoor } from './renewing-door';
import { compileCoreWasm } from './testing';

const fixtures = new URL('../../core/tests/data/machine-files/', import.meta.url);
const STITCH_DOC = '{"kind":"tessaryn-stitchdoc","version":1,"blocks":[]}';
const PROJECT = '{"kind":"tessaryn-project","version":1,"project":{"objects":[],"palette":[],"hoop":{"name":"100 x 100","widthMm":100,"heightMm":100}}}';
const OUT_OF_MEMORY: CoreAnswer = { ok: false, error: '{"message":"out of memory","stage":"facade"}', buffers: [] };

let module: WebAssembly.Module;
beforeAll(async () => {
  module = await compileCoreWasm();
});

// A real instance's door whose answers turn into the facade's out-of-memory
// failure once `fail` is set, as when an allocation in core failed.
async function failingDoor(): Promise<{ door: CoreDoor; failNow: () => void; calls: () => number }> {
  const real = await loadCoreDoor(module);
  let fail = false;
  let calls = 0;
  const door = doorOf({
    coreVersion: () => real.version,
    call: (name, request, buffers) => {
      calls += 1;
      return fail ? OUT_OF_MEMORY : real.call(name, request, buffers);
    },
  });
  return { door, failNow: () => (fail = true), calls: () => calls };
}

describe('the page core after a file too large for memory', () => {
  it('refuses documents over the memory budget before the module grows, and reads normal files after them', async () => {
    const door = renewingDoor(await loadCoreDoor(module), () => loadCoreDoor(module));
    const core = coreOf(door);
    const before = door.memoryBytes!();
    const oversized = (text: string) => text + ' '.repeat(MAX_DOCUMENT_TEXT_BYTES + 1 - text.length);
    expect(() => core.parseProject(oversized(PROJECT))).toThrow('Project file too large (more than 64 MiB)');
    expect(() => core.parseStitchDoc(oversized(STITCH_DOC))).toThrow('Stitch document too large (more than 64 MiB)');
    expect(() => core.openStitchFile('huge.dst', new Uint8Array(32 * 1024 * 1024 + 1))).toThrow(
      'Stitch file too large (more than 32 MiB): huge.dst',
    );
    expect(door.memoryBytes!()).toBe(before);
    // Short enough to be handed over, but more bytes than the budget once in UTF-8: core refuses it unread.
    const wide = `{"kind":"tessaryn-stitchdoc","version":1,"blocks":[],"note":"${'é'.repeat(MAX_DOCUMENT_TEXT_BYTES / 2)}"}`;
    expect(wide.length).toBeLessThan(MAX_DOCUMENT_TEXT_BYTES);
    expect(() => core.parseStitchDoc(wide)).toThrow('Stitch document too large (more than 64 MiB)');
    // A third of the size, but stitches cost memory by the value: refused before the reading fills the heap.
    const dense = `{"kind":"tessaryn-stitchdoc","version":1,"blocks":[{"stitches":[${'[1,2,0],'.repeat(3_000_000)}[1,2,0]]}]}`;
    expect(() => core.parseStitchDoc(dense)).toThrow('Stitch document too large for memory (more than 11 million values)');
    expect(door.memoryBytes!() - before).toBeLessThan(512 * 1024 * 1024);
    expect(core.parseProject(PROJECT).objects).toEqual([]);
    expect(core.parseStitchDoc(STITCH_DOC).blocks).toEqual([]);
    const dst = new Uint8Array(readFileSync(new URL('random1.dst', fixtures)));
    expect(core.openStitchFile('random1.dst', dst).stats.stitchCount).toBeGreaterThan(0);
  }, 60_000);

  it('never calls an instance again once its memory ran out', async () => {
    const { door, failNow, calls } = await failingDoor();
    const core = coreOf(door);
    expect(core.stitchFormatFromName('a.dst')).toBe('dst');
    failNow();
    expect(() => core.stitchFormatFromName('a.dst')).toThrow('out of memory');
    expect(door.stopped!()).toBe(true);
    expect(() => core.stitchFormatFromName('a.dst')).toThrow('core stopped: out of memory');
    expect(calls()).toBe(2);
  });

  it('replaces an instance whose memory ran out and sends the records anew to the new one', async () => {
    const first = await failingDoor();
    const start = vi.fn(() => loadCoreDoor(module));
    const door = renewingDoor(first.door, start);
    const core = coreOf(door);
    const doc = core.parseStitchDoc(STITCH_DOC);
    const text = core.serializeStitchDoc(doc);
    first.failNow();
    expect(() => core.serializeStitchDoc(doc)).toThrow('out of memory');
    await door.renewed();
    expect(start).toHaveBeenCalledTimes(1);
    // The new instance was never sent the document: it crosses again under a new wire.
    expect(core.serializeStitchDoc(doc)).toBe(text);
    expect(first.calls()).toBe(3);
  });
});
