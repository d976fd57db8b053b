// The page's crash-recovery state: four text slots with the three calls of
// web storage. Reads come from memory at once; every change goes to memory
// at once and reaches the host's slot files in the background, numbered by
// one growing revision, so the editor never waits for the disk and the host
// keeps the newest write whatever order the writes finish in.
//
//   await beginRecovery(() => showAutosaveFailed());
//   recoveryStorage.setItem('hemforge.autosave', text);   // throws before the begin succeeded
//   recoveryStorage.getItem('hemforge.autosave');         // the new text, at once
//
// Earlier versions kept these slots in the web view's local storage: the
// begin adopts such texts where the host has none, and `migrateLegacySlots`
// moves them to the host (with an archive copy of any it supersedes or
// cannot read) before their local keys go.
import { invokeHost } from '../host/host-bridge';
import { toByteArrayAnswer } from '../host/ios-road';
import { ProtectedDocumentError } from './protected-documents';
import { type RecoverySlot, type RecoveryStorage, recoverySlots } from '../window/recovery-slots';

/** What the legacy check reads old slot texts with; the page's core has both. */
export interface LegacyReaders {
  parseProject(text: string): unknown;
  parseStitchDoc(text: string): unknown;
}

export interface RecoveryDeps {
  invoke<T>(command: string, args: Readonly<Record<string, unknown>>): Promise<T>;
  /** The web view's local storage, or null where there is none. */
  local(): Pick<Storage, 'getItem' | 'removeItem'> | null;
}

function isSlot(slot: string): slot is RecoverySlot {
  return (recoverySlots as readonly string[]).includes(slot);
}

/** Throws with the reason the old text could not be read. */
export function validateLegacySlot(slot: RecoverySlot, text: string, readers: LegacyReaders): void {
  if (slot.endsWith('.active')) return;
  const value: unknown = JSON.parse(text);
  const elements = (member: string, failure: string): Record<string, unknown>[] => {
    const list = slot === 'hemforge:recent' ? value : (value as Record<string, unknown> | null)?.[member];
    if (!Array.isArray(list)) throw new Error(failure);
    return list as Record<string, unknown>[];
  };
  if (slot === 'hemforge:recent') {
    for (const entry of elements('', 'invalid recents')) readers.parseProject(entry?.content as string);
  } else if (slot === 'hemforge.stitchSession') {
    for (const tab of elements('tabs', 'invalid stitch session')) readers.parseStitchDoc(tab?.doc as string);
  } else if (Array.isArray((value as Record<string, unknown> | null)?.tabs)) {
    for (const tab of elements('tabs', '')) readers.parseProject(tab?.project as string);
  } else {
    readers.parseProject(text);
  }
}

export function createRecoveryStore(deps: RecoveryDeps) {
  let memory = new Map<RecoverySlot, string>();
  let pendingMigration = new Map<RecoverySlot, string>();
  let pendingArchive = new Map<RecoverySlot, string>();
  let token = '';
  let revision = 0;
  let production = false;
  let onWriteFailure: (error: unknown) => void = () => {};
  const inFlight = new Set<Promise<unknown>>();
  let begun: Promise<void> | null = null;

  const nativeRequired = () => new ProtectedDocumentError('documents.nativeRequired');

  async function readRecoverySlot(slot: RecoverySlot): Promise<string | null> {
    const bytes = toByteArrayAnswer(await deps.invoke<unknown>('recovery_read', { slot }));
    return bytes.length === 0 ? null : new TextDecoder().decode(bytes);
  }

  async function writeRecoverySlot(slot: RecoverySlot, text: string | null): Promise<boolean> {
    if (token === '' || !isSlot(slot)) throw new ProtectedDocumentError('documents.invalid');
    revision += 1;
    return deps.invoke<boolean>('recovery_write', { slot, text, token, revision });
  }

  function queueWrite(slot: RecoverySlot, text: string | null): void {
    const write = writeRecoverySlot(slot, text).then(
      () => undefined,
      (error: unknown) => onWriteFailure(error),
    );
    inFlight.add(write);
    void write.finally(() => inFlight.delete(write));
  }

  async function load(): Promise<void> {
    const begin = await deps.invoke<{ token: string; production: boolean }>('recovery_begin', {});
    const texts = await Promise.all(recoverySlots.map((slot) => readRecoverySlot(slot)));
    const local = begin.production ? deps.local() : null;
    const found = new Map<RecoverySlot, string>();
    const migration = new Map<RecoverySlot, string>();
    const archive = new Map<RecoverySlot, string>();
    recoverySlots.forEach((slot, at) => {
      const hosted = texts[at];
      const legacy = local?.getItem(slot) ?? null;
      if (hosted !== null && hosted !== undefined) {
        found.set(slot, hosted);
        if (legacy !== null) archive.set(slot, legacy);
      } else if (legacy !== null) {
        found.set(slot, legacy);
        migration.set(slot, legacy);
      }
    });
    memory = found;
    pendingMigration = migration;
    pendingArchive = archive;
    token = begin.token;
    production = begin.production;
  }

  function beginRecovery(failureCallback: (error: unknown) => void): Promise<void> {
    onWriteFailure = failureCallback;
    if (begun) return begun;
    const started = load().catch((error: unknown) => {
      begun = null;
      token = '';
      throw error;
    });
    begun = started;
    return started;
  }

  // The local key goes only while it still holds the very text that reached the host.
  function dropLocal(slot: RecoverySlot, text: string): void {
    const local = deps.local();
    if (local?.getItem(slot) === text) local.removeItem(slot);
  }

  async function migrateLegacySlots(readers: LegacyReaders): Promise<void> {
    if (!production) return;
    for (const [slot, text] of [...pendingArchive]) {
      await deps.invoke('recovery_archive', { slot, text });
      dropLocal(slot, text);
      pendingArchive.delete(slot);
    }
    for (const [slot, text] of [...pendingMigration]) {
      let readable = true;
      try {
        validateLegacySlot(slot, text, readers);
      } catch {
        readable = false;
      }
      if (!readable) await deps.invoke('recovery_archive', { slot, text });
      const written = await writeRecoverySlot(slot, text);
      if (!written || (await readRecoverySlot(slot)) !== text) throw new ProtectedDocumentError('documents.io');
      dropLocal(slot, text);
      pendingMigration.delete(slot);
    }
  }

  async function flushRecoveryWrites(): Promise<void> {
    await Promise.all([...inFlight]);
  }

  const storage: RecoveryStorage = {
    getItem: (slot) => memory.get(slot) ?? null,
    setItem: (slot, text) => {
      if (token === '') throw nativeRequired();
      memory.set(slot, text);
      queueWrite(slot, text);
    },
    removeItem: (slot) => {
      if (token === '') throw nativeRequired();
      memory.delete(slot);
      queueWrite(slot, null);
    },
  };

  return { storage, beginRecovery, migrateLegacySlots, flushRecoveryWrites, readRecoverySlot, writeRecoverySlot };
}

export type RecoveryStore = ReturnType<typeof createRecoveryStore>;

function pageLocalStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The page's one store: one page load is one host session. */
export const pageRecovery = createRecoveryStore({
  invoke: (command, args) => invokeHost(command, args),
  local: pageLocalStorage,
});

export const recoveryStorage = pageRecovery.storage;
export const beginRecovery = pageRecovery.beginRecovery;
export const migrateLegacySlots = pageRecovery.migrateLegacySlots;
export const flushRecoveryWrites = pageRecovery.flushRecoveryWrites;
export const readRecoverySlot = pageRecovery.readRecoverySlot;
export const writeRecoverySlot = pageRecovery.writeRecoverySlot;
