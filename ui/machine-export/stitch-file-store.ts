// The open stitch documents (opened machine files and stitch-document
// files), one tab each. The design editor shares the tab bar and the limit
// of open documents with these tabs, and hands undo to the front one's own
// history while it is in front.
import { createStore } from 'zustand/vanilla';
import type { StitchDoc } from '../engine/operations/files';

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
  openDoc(doc: StitchDoc, tabId: string, filePath?: string): void;
  active(): StitchTab | null;
  setActive(id: string | null): void;
  closeTab(id: string): void;
  /** Makes `doc` the front tab's document as one undo step. */
  edit(doc: StitchDoc): void;
  undo(): void;
  redo(): void;
  anyDirty(): boolean;
  /**
   * Tabs of an earlier session, after the open ones: those already open are
   * left out, each comes back as saved, and `activeId` goes to the front
   * when it is among them (else the first of them).
   */
  restoreSession(tabs: readonly RestoredStitchTab[], activeId: string | null): void;
  /** The save of `tabId` that began with `started` wrote `saved` to `path`; an edit made meanwhile stays. */
  completeSave(tabId: string, started: StitchDoc, saved: StitchDoc, path: string): void;
}

export interface RestoredStitchTab {
  readonly id: string;
  readonly doc: StitchDoc;
  readonly filePath?: string;
}

export type StitchFileStore = ReturnType<typeof createStitchFileStore>;

export function createStitchFileStore() {
  return createStore<StitchFileState>()((set, get) => {
    const replaceActive = (change: (tab: StitchTab) => StitchTab | null) => {
      const tab = get().active();
      const next = tab && change(tab);
      if (next) set({ docs: { ...get().docs, [next.id]: next } });
    };
    return {
      tabs: [],
      activeId: null,
      docs: {},
      openDoc: (doc, tabId, filePath) => {
        if (get().docs[tabId]) return;
        const tab: StitchTab = { id: tabId, doc, saved: doc, past: [], future: [], selectedIds: [], ...(filePath ? { filePath } : {}) };
        set({ tabs: [...get().tabs, tabId], activeId: tabId, docs: { ...get().docs, [tabId]: tab } });
      },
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
        replaceActive((tab) =>
          doc === tab.doc ? null : { ...tab, doc, past: [...tab.past, tab.doc].slice(-STITCH_UNDO_LIMIT), future: [] },
        ),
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
            : { ...tab, doc: tab.future[tab.future.length - 1]!, future: tab.future.slice(0, -1), past: [...tab.past, tab.doc] },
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
      completeSave: (tabId, started, saved, path) => {
        const tab = get().docs[tabId];
        if (!tab) return;
        const unchanged = tab.doc === started;
        set({ docs: { ...get().docs, [tabId]: { ...tab, doc: unchanged ? saved : tab.doc, saved, filePath: path } } });
      },
    };
  });
}

/** The window's stitch-file tabs. */
export const stitchFileStore = createStitchFileStore();
