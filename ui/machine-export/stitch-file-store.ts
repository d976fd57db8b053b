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
  openDoc(doc: StitchDoc, tabId: string): void;
  active(): StitchTab | null;
  setActive(id: string | null): void;
  closeTab(id: string): void;
  /** Makes `doc` the front tab's document as one undo step. */
  edit(doc: StitchDoc): void;
  undo(): void;
  redo(): void;
  anyDirty(): boolean;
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
      openDoc: (doc, tabId) => {
        if (get().docs[tabId]) return;
        const tab: StitchTab = { id: tabId, doc, saved: doc, past: [], future: [], selectedIds: [] };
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
    };
  });
}

/** The window's stitch-file tabs. */
export const stitchFileStore = createStitchFileStore();
