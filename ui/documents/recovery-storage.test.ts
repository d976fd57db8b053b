import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../host/testing';
import { ProtectedDocumentError } from './protected-documents';
import { createRecoveryStore, validateLegacySlot } from './recovery-storage';
import type { RecoverySlot } from '../window/recovery-slots';

const bytes = (text: string) => new TextEncoder().encode(text);

/**
 * The host's side as the commands keep it: slot texts, one session token
 * and the last accepted revision per slot. Writes are accepted when they
 * arrive and land when the test releases them, in any order it likes.
 */
function slotHost(options: { production?: boolean; texts?: Partial<Record<RecoverySlot, string>>; failRead?: RecoverySlot } = {}) {
  const texts = new Map<string, string>(Object.entries(options.texts ?? {}));
  const revisions = new Map<string, number>();
  const held: (() => void)[] = [];
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  let token = '';
  let sessions = 0;
  let holdWrites = false;
  const invoke = async <T,>(command: string, args: Readonly<Record<string, unknown>>): Promise<T> => {
    calls.push({ command, args: { ...args } });
    const slot = args.slot as string;
    switch (command) {
      case 'recovery_begin':
        token = `token-${++sessions}`;
        revisions.clear();
        return { token, production: options.production ?? true } as T;
      case 'recovery_read':
        if (slot === options.failRead) throw 'documents.io';
        return bytes(texts.get(slot) ?? '') as T;
      case 'recovery_archive':
        return null as T;
      case 'recovery_write': {
        const revision = args.revision as number;
        if (args.token !== token || revision <= (revisions.get(slot) ?? 0)) return false as T;
        revisions.set(slot, revision);
        const land = () => {
          if (revisions.get(slot) !== revision) return false;
          if (args.text === null) texts.delete(slot);
          else texts.set(slot, args.text as string);
          return true;
        };
        if (!holdWrites) return land() as T;
        return new Promise<T>((resolve) => held.push(() => resolve(land() as T)));
      }
    }
    throw new Error(`unexpected ${command}`);
  };
  return {
    invoke,
    texts,
    calls,
    hold: () => (holdWrites = true),
    /** Lands the held writes, last first. */
    releaseNewestFirst: () => held.splice(0).reverse().forEach((land) => land()),
  };
}

const readers = {
  parseProject: (text: string) => {
    if (!JSON.parse(text).project) throw new Error('not a Tessaryn project file');
  },
  parseStitchDoc: (text: string) => JSON.parse(text),
};

function store(host: ReturnType<typeof slotHost>, local = new MemoryStorage()) {
  return { recovery: createRecoveryStore({ invoke: host.invoke, local: () => local }), local };
}

describe('session storage', () => {
  it('refuses changes before the session began, and serves reads from memory at once', async () => {
    const host = slotHost({ texts: { 'hemforge:recent': '[]' } });
    const { recovery } = store(host);
    expect(() => recovery.storage.setItem('hemforge.autosave', 'x')).toThrow(ProtectedDocumentError);
    expect(() => recovery.storage.removeItem('hemforge.autosave')).toThrow(/installed Tessaryn app/);
    await recovery.beginRecovery(() => {});
    expect(recovery.storage.getItem('hemforge:recent')).toBe('[]');
    expect(recovery.storage.getItem('hemforge.autosave')).toBeNull();
    recovery.storage.setItem('hemforge.autosave', 'new');
    expect(recovery.storage.getItem('hemforge.autosave')).toBe('new');
  });

  it('makes every change one write with a higher revision, so the last change stays however they land', async () => {
    const host = slotHost();
    const { recovery } = store(host);
    await recovery.beginRecovery(() => {});
    host.hold();
    for (const text of ['one', 'two', 'three']) recovery.storage.setItem('hemforge.autosave', text);
    recovery.storage.removeItem('hemforge.autosave');
    const writes = host.calls.filter((c) => c.command === 'recovery_write');
    expect(writes.map((c) => [c.args.revision, c.args.text])).toEqual([[1, 'one'], [2, 'two'], [3, 'three'], [4, null]]);
    host.releaseNewestFirst();
    await recovery.flushRecoveryWrites();
    expect(host.texts.has('hemforge.autosave')).toBe(false);
  });

  it('reports a write the host refuses and keeps the new text in memory', async () => {
    const host = slotHost();
    const failures: unknown[] = [];
    const recovery = createRecoveryStore({
      invoke: (command, args) => (command === 'recovery_write' ? Promise.reject('documents.tooLarge') : host.invoke(command, args)),
      local: () => null,
    });
    await recovery.beginRecovery((error) => failures.push(error));
    recovery.storage.setItem('hemforge.autosave', 'big');
    await recovery.flushRecoveryWrites();
    expect(failures).toEqual(['documents.tooLarge']);
    expect(recovery.storage.getItem('hemforge.autosave')).toBe('big');
  });

  it('asks the host again after a begin that failed', async () => {
    const host = slotHost({ failRead: 'hemforge.stitchSession' });
    const { recovery } = store(host);
    await expect(recovery.beginRecovery(() => {})).rejects.toBe('documents.io');
    expect(() => recovery.storage.setItem('hemforge.autosave', 'x')).toThrow(ProtectedDocumentError);
    const again = recovery.beginRecovery(() => {});
    await expect(again).rejects.toBe('documents.io');
    expect(host.calls.filter((c) => c.command === 'recovery_begin')).toHaveLength(2);
  });
});

describe('texts of earlier versions in local storage', () => {
  const project = JSON.stringify({ kind: 'tessaryn-project', project: { objects: [] } });

  it('keeps the host text, archives the local one and then drops its key', async () => {
    const host = slotHost({ texts: { 'hemforge.autosave': 'hosted' } });
    const { recovery, local } = store(host, new MemoryStorage({ 'hemforge.autosave': 'local' }));
    await recovery.beginRecovery(() => {});
    expect(recovery.storage.getItem('hemforge.autosave')).toBe('hosted');
    await recovery.migrateLegacySlots(readers);
    expect(host.calls.find((c) => c.command === 'recovery_archive')?.args).toEqual({ slot: 'hemforge.autosave', text: 'local' });
    expect(local.getItem('hemforge.autosave')).toBeNull();
  });

  it('adopts a local text the host lacks, archiving it first when it does not read, and moves it over', async () => {
    const host = slotHost();
    const { recovery, local } = store(host, new MemoryStorage({ 'hemforge.autosave': project, 'hemforge:recent': '{"not":"a list"}' }));
    await recovery.beginRecovery(() => {});
    expect(recovery.storage.getItem('hemforge.autosave')).toBe(project);
    await recovery.migrateLegacySlots(readers);
    expect(host.texts.get('hemforge.autosave')).toBe(project);
    expect(host.texts.get('hemforge:recent')).toBe('{"not":"a list"}');
    expect(host.calls.filter((c) => c.command === 'recovery_archive').map((c) => c.args.slot)).toEqual(['hemforge:recent']);
    expect(local.length).toBe(0);
  });

  it('leaves local storage alone under a test ring', async () => {
    const host = slotHost({ production: false });
    const { recovery, local } = store(host, new MemoryStorage({ 'hemforge.autosave': project }));
    await recovery.beginRecovery(() => {});
    await recovery.migrateLegacySlots(readers);
    expect(recovery.storage.getItem('hemforge.autosave')).toBeNull();
    expect(local.getItem('hemforge.autosave')).toBe(project);
  });

  it('stops with "documents.io" when the host does not give the text back', async () => {
    const host = slotHost();
    const recovery = createRecoveryStore({
      invoke: <T,>(command: string, args: Readonly<Record<string, unknown>>) =>
        command === 'recovery_read' && host.calls.some((c) => c.command === 'recovery_write')
          ? Promise.resolve(bytes('other') as unknown as T)
          : host.invoke<T>(command, args),
      local: () => new MemoryStorage({ 'hemforge.autosave.active': 'tab-1' }),
    });
    await recovery.beginRecovery(() => {});
    await expect(recovery.migrateLegacySlots(readers)).rejects.toMatchObject({ code: 'documents.io' });
  });

  it.each<[RecoverySlot, string, string | null]>([
    ['hemforge.autosave.active', 'not json at all', null],
    ['hemforge:recent', '{}', 'invalid recents'],
    ['hemforge:recent', JSON.stringify([{ content: '{}' }]), 'not a Tessaryn project file'],
    ['hemforge.stitchSession', '[]', 'invalid stitch session'],
    ['hemforge.autosave', JSON.stringify({ tabs: [{ project: '{}' }] }), 'not a Tessaryn project file'],
    ['hemforge.autosave', JSON.stringify({ tabs: [{ project }] }), null],
    ['hemforge.autosave', project, null],
  ])('the legacy check of %s %s', (slot, text, failure) => {
    const check = () => validateLegacySlot(slot, text, readers);
    if (failure === null) expect(check).not.toThrow();
    else expect(check).toThrow(failure);
  });
});
