// The open stitch documents (opened machine files and stitch-document
// files), one tab each. The design editor shares the tab bar and the limit
// of open documents with these tabs, and hands undo to the front one's own
// history while it is in front.
//
// Reading files is the caller's (ui/editor/stitch-file-dispatch.ts): the
// store takes documents as they open, machine files already cut into their
// colour blocks by core.
import { createStore } from 'zustand/vanilla';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { StitchFileFormat } from '../engine/operations/machine';
import { randomUuid } from '../host/page-helpers';
import type { PaletteEntry } from '../model/palette';
import type { RedworkOptions } from '../editor/edits/redwork';
import { type BlockEngine, type BlockScaleTransform, scaleBlocks } from './block-scale';
import { type BakeObjects, applyLiveRedwork, liveBlocksStale, planLiveRedwork } from './live-redwork';

/** Steps of undo kept per stitch document. */
export const STITCH_UNDO_LIMIT = 60;

export interface StitchTab {
  readonly id: string;
  readonly doc: StitchDoc;
  /** The document as last saved or opened: the tab is dirty when `doc` is not this very record. */
  readonly saved: StitchDoc;
  readonly past: readonly StitchDoc[];
  readonly future: readonly StitchDoc[];
  readonly selectedIds: readonly string[];
  readonly filePath?: string;
}

export interface StitchFileState {
  readonly tabs: readonly string[];
  /** The front stitch-file tab, or null while the design tabs are in front. */
  readonly activeId: string | null;
  readonly docs: Readonly<Record<string, StitchTab>>;
  /** A background conversion of blocks runs: nothing is saved or exported meanwhile. */
  readonly liveWorkBusy: boolean;
  /** Null, "stale" (the document changed under the work) or the failure's message. */
  readonly liveWorkError: string | null;
  /** A new front tab, clean; nothing when a tab of that id is open. */
  openDoc(doc: StitchDoc, tabId?: string, filePath?: string): void;
  /** A read machine file as a new front tab of its colour blocks, their colours as its palette. */
  openPlan(name: string, sourceFormat: StitchFileFormat, blocks: readonly StitchBlock[]): void;
  active(): StitchTab | null;
  setActive(id: string | null): void;
  closeTab(id: string): void;
  /** Makes `doc` the front tab's document as one undo step. */
  edit(doc: StitchDoc): void;
  /** The front tab's selected blocks: only ids of its blocks, each once. */
  setSelection(ids: readonly string[]): void;
  /** The front tab's selected blocks removed, as one undo step. */
  removeSelected(): void;
  /** The listed blocks of the front tab scaled about the centre, as one undo step. */
  transformBlocks(ids: readonly string[], transform: BlockScaleTransform): void;
  /**
   * The listed live running lines merged into one redwork line per colour,
   * stitched by the redwork worker, as one undo step: false when they cannot
   * be merged or the document changed meanwhile ("stale"); rejects with the
   * worker's failure.
   */
  createRedwork(ids: readonly string[], options: RedworkOptions): Promise<boolean>;
  /**
   * After the host stored a save: the saved document becomes current only
   * when the tab did not change since the save began, the path is
   * remembered, and a name the save gave is one undo step.
   */
  completeSave(tabId: string, started: StitchDoc, saved: StitchDoc, path: string): void;
  undo(): void;
  redo(): void;
  anyDirty(): boolean;
  /**
   * Tabs of an earlier session, after the open ones: those already open are
   * left out, each comes back as saved, and `activeId` goes to the front
   * when it is among them (else the first of them).
   */
  restoreSession(tabs: readonly RestoredStitchTab[], activeId: string | null): void;
}

export interface RestoredStitchTab {
  readonly id: string;
  readonly doc: StitchDoc;
  readonly filePath?: string;
}

export type StitchFileStore = ReturnType<typeof createStitchFileStore>;

function pushPast(past: readonly StitchDoc[], doc: StitchDoc): StitchDoc[] {
  return [...past, doc].slice(-STITCH_UNDO_LIMIT);
}

// Each colour once, in the order the blocks first use it.
function paletteOfBlocks(blocks: readonly StitchBlock[]): PaletteEntry[] {
  const seen = new Map<string, PaletteEntry>();
  for (const block of blocks) if (!seen.has(block.color.id)) seen.set(block.color.id, block.color);
  return [...seen.values()];
}

let pageEngine: BlockEngine | null = null;

/** The page's core, for the window's store: it computes the stitches of a transform. */
export function installStitchEngine(engine: BlockEngine): void {
  pageEngine = engine;
}

const pageBake: BakeObjects = async (objects, signal, ids) => (await import('../engine/redwork-client')).bakeObjects(objects, signal, ids);

export function createStitchFileStore(
  newId: () => string = randomUuid,
  engine: () => BlockEngine | null = () => pageEngine,
  bake: BakeObjects = pageBake,
) {
  return createStore<StitchFileState>()((set, get) => {
    // The current live work; a newer run, or the tab going to the back, makes older results void.
    let liveWork: { serial: number; abort: AbortController } | null = null;
    let serial = 0;
    const startLiveWork = () => {
      liveWork?.abort.abort();
      liveWork = { serial: ++serial, abort: new AbortController() };
      set({ liveWorkBusy: true, liveWorkError: null });
      return liveWork;
    };
    const isCurrent = (run: { serial: number }) => liveWork?.serial === run.serial;
    const replace = (tab: StitchTab) => set({ docs: { ...get().docs, [tab.id]: tab } });
    const replaceActive = (change: (tab: StitchTab) => StitchTab | null) => {
      const tab = get().active();
      const next = tab && change(tab);
      if (next) replace(next);
    };
    return {
      tabs: [],
      activeId: null,
      docs: {},
      liveWorkBusy: false,
      liveWorkError: null,
      openDoc: (doc, tabId = newId(), filePath) => {
        if (get().docs[tabId]) return;
        const tab: StitchTab = { id: tabId, doc, saved: doc, past: [], future: [], selectedIds: [], ...(filePath ? { filePath } : {}) };
        set({ tabs: [...get().tabs, tabId], activeId: tabId, docs: { ...get().docs, [tabId]: tab } });
      },
      openPlan: (name, sourceFormat, blocks) =>
        get().openDoc({ name, sourceFormat, blocks, palette: paletteOfBlocks(blocks) }),
      active: () => {
        const { activeId, docs } = get();
        return activeId === null ? null : (docs[activeId] ?? null);
      },
      setActive: (id) => {
        if (id === null || get().docs[id]) set({ activeId: id });
      },
      closeTab: (id) => {
        if (!get().docs[id]) return;
        const { [id]: _closed, ...docs } = get().docs;
        const tabs = get().tabs.filter((t) => t !== id);
        set({ tabs, docs, activeId: get().activeId === id ? null : get().activeId });
      },
      edit: (doc) =>
        replaceActive((tab) => (doc === tab.doc ? null : { ...tab, doc, past: pushPast(tab.past, tab.doc), future: [] })),
      setSelection: (ids) =>
        replaceActive((tab) => {
          const present = new Set(tab.doc.blocks.map((b) => b.id));
          const selectedIds = [...new Set(ids)].filter((id) => present.has(id));
          const same = selectedIds.length === tab.selectedIds.length && selectedIds.every((id, i) => id === tab.selectedIds[i]);
          return same ? null : { ...tab, selectedIds };
        }),
      removeSelected: () => {
        const tab = get().active();
        if (!tab || tab.selectedIds.length === 0) return;
        const chosen = new Set(tab.selectedIds);
        get().edit({ ...tab.doc, blocks: tab.doc.blocks.filter((b) => !chosen.has(b.id)) });
        get().setSelection([]);
      },
      transformBlocks: (ids, transform) => {
        const tab = get().active();
        const core = engine();
        if (tab && core) get().edit(scaleBlocks(core, tab.doc, ids, transform));
      },
      createRedwork: async (ids, options) => {
        const tab = get().active();
        const plan = tab && planLiveRedwork(tab.doc, ids, options);
        if (!tab || !plan) return false;
        const run = startLiveWork();
        const merged = [...plan.merged.values()];
        try {
          const stitches = await bake(merged, run.abort.signal, [...plan.merged.keys()]);
          const now = get().active();
          if (!isCurrent(run) || now?.id !== tab.id) return false;
          if (liveBlocksStale(tab.doc, now.doc, ids)) {
            set({ liveWorkError: 'stale' });
            return false;
          }
          get().edit(applyLiveRedwork(now.doc, plan, stitches));
          get().setSelection([...plan.merged.keys()]);
          return true;
        } catch (error) {
          // A run that a newer one replaced reports nothing: its document moved on.
          if (!isCurrent(run) || run.abort.signal.aborted) return false;
          set({ liveWorkError: error instanceof Error ? error.message : String(error) });
          throw error;
        } finally {
          if (isCurrent(run)) {
            liveWork = null;
            set({ liveWorkBusy: false });
          }
        }
      },
      completeSave: (tabId, started, saved, path) => {
        const tab = get().docs[tabId];
        if (!tab) return;
        const unchanged = tab.doc === started;
        const renamed = unchanged && saved.name !== started.name;
        replace({
          ...tab,
          doc: unchanged ? saved : tab.doc,
          saved,
          filePath: path,
          ...(renamed ? { past: pushPast(tab.past, started), future: [] } : {}),
        });
      },
      undo: () =>
        replaceActive((tab) =>
          tab.past.length === 0
            ? null
            : { ...tab, doc: tab.past[tab.past.length - 1]!, past: tab.past.slice(0, -1), future: [...tab.future, tab.doc] },
        ),
      redo: () =>
        replaceActive((tab) =>
          tab.future.length === 0
            ? null
            : { ...tab, doc: tab.future[tab.future.length - 1]!, future: tab.future.slice(0, -1), past: pushPast(tab.past, tab.doc) },
        ),
      anyDirty: () => Object.values(get().docs).some((tab) => tab.doc !== tab.saved),
      restoreSession: (restored, activeId) => {
        const fresh = restored.filter((tab) => !get().docs[tab.id]);
        if (fresh.length === 0) return;
        const docs = { ...get().docs };
        for (const { id, doc, filePath } of fresh) {
          docs[id] = { id, doc, saved: doc, past: [], future: [], selectedIds: [], ...(filePath ? { filePath } : {}) };
        }
        const front = activeId !== null && fresh.some((tab) => tab.id === activeId) ? activeId : fresh[0]!.id;
        set({ tabs: [...get().tabs, ...fresh.map((tab) => tab.id)], docs, activeId: front });
      },
    };
  });
}

/** The window's stitch-file tabs. */
export const stitchFileStore = createStitchFileStore();
