// The open stitch documents (opened machine files and stitch-document
// files), one tab each. The design editor shares the tab bar and the limit
// of open documents with these tabs, and hands undo to the front one's own
// history while it is in front.
//
// Reading files is the caller's (stitch-file-dispatch.ts): the
// store takes documents as they open, machine files already cut into their
// colour blocks by core.
import { createStore } from 'zustand/vanilla';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { StitchFileFormat } from '../engine/operations/machine';
import type { Core } from '../engine/core';
import { randomUuid } from '../host/page-helpers';
import type { PaletteEntry } from '../model/palette';
import type { Hoop, Project } from '../model/project';
import { defaultHoop } from '../model/settings/settings-store';
import type { RedworkOptions } from '../editor/edits/redwork';
import type { TabRouter } from '../editor/store/tab-router';
import { currentSnapshot } from '../engine/stitch-job-requests';
import type { Diagnostic, SettingsSnapshot } from '../model/plan';
import { type BlockTransform, type TransformEngine, planBlockTransform, transformChanges } from './block-transforms';
import { type RecognitionEngine, convertBlocksToLive, keepDensityPieces, withPieces } from './live-recognition';
import {
  type LiveEdit,
  type LiveItem,
  applyLiveDissolve,
  applyLiveEdits,
  bakedBlocks,
  liveBlocksStale,
  planLiveDissolve,
  planLiveEdits,
  projectOfBlocks,
  withBlockColors,
} from './live-blocks';
import { type BakeObjects, applyLiveRedwork, planLiveRedwork } from './live-redwork';
import { createLiveWork } from './live-work';
import { type EditEngine, withPaletteOfBlocks } from './block-edits';
import { type StitchFileEdits, createStoreEdits } from './store-edits';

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

export interface StitchFileState extends StitchFileEdits {
  readonly tabs: readonly string[];
  /** The front stitch-file tab, or null while the design tabs are in front. */
  readonly activeId: string | null;
  readonly docs: Readonly<Record<string, StitchTab>>;
  /** A background conversion of blocks runs: nothing is saved or exported meanwhile. */
  readonly liveWorkBusy: boolean;
  /** Null, "stale" (the document changed under the work) or the failure's message. */
  readonly liveWorkError: string | null;
  /** Where the failed work failed, when the engine said so. */
  readonly liveWorkDiagnostic: Diagnostic | null;
  /** A new front tab, clean; nothing when a tab of that id is open. */
  openDoc(doc: StitchDoc, tabId?: string, filePath?: string): void;
  /** A read machine file as a new front tab of its colour blocks, their colours as its palette. */
  openPlan(name: string, sourceFormat: StitchFileFormat, blocks: readonly StitchBlock[], filePath?: string): void;
  active(): StitchTab | null;
  setActive(id: string | null): void;
  closeTab(id: string): void;
  /** Moves the tab before `beforeId`, or to the end for null. */
  reorderTab(id: string, beforeId: string | null): void;
  /** Makes `doc` the front tab's document as one undo step. */
  edit(doc: StitchDoc): void;
  /** The front tab's selected blocks: only ids of its blocks, each once. */
  setSelection(ids: readonly string[]): void;
  /** The front tab's selected blocks removed, as one undo step. */
  removeSelected(): void;
  /**
   * The listed blocks of the front tab moved, turned or scaled, as one undo
   * step: plain stitches carried (and resampled when scaled), live blocks
   * stitched again from their moved objects. False when nothing changed or
   * the work failed (then kept in `liveWorkError`).
   */
  transformBlocks(ids: readonly string[], transform: BlockTransform): Promise<boolean>;
  /** The listed blocks moved by (dx, dy) millimetres, as transformBlocks moves them. */
  moveBlocks(ids: readonly string[], dx: number, dy: number): Promise<boolean>;

  /**
   * The listed live running lines merged into one redwork line per colour,
   * stitched by the redwork worker, as one undo step: false when they cannot
   * be merged or the document changed meanwhile ("stale"); rejects with the
   * worker's failure.
   */
  createRedwork(ids: readonly string[], options: RedworkOptions): Promise<boolean>;
  /**
   * The listed live redwork lines split, in place, into one running line
   * per subpath named `lineName` and a number, stitched by the worker, as
   * one undo step: false when there is nothing to split or the document
   * changed meanwhile; rejects with the worker's failure.
   */
  dissolveRedwork(ids: readonly string[], lineName: string): Promise<boolean>;
  /**
   * The design objects stitched into new blocks at the end of the front
   * document, each keeping its object, and selected, as one undo step:
   * false when nothing stitched or the document changed meanwhile; rejects
   * with the worker's failure.
   */
  addLiveObjects(items: readonly LiveItem[]): Promise<boolean>;
  /**
   * The listed live blocks stitched again from their objects with the new
   * parameters, as one undo step. A failure is kept in `liveWorkError` and
   * `liveWorkDiagnostic`, with the document as it was.
   */
  editLiveBlocks(edits: readonly LiveEdit[]): Promise<boolean>;
  /**
   * Running lines and fills recognised in the listed plain blocks (all plain
   * blocks when none is listed), each block cut at its jumps and every
   * recognised piece made a live block, as one undo step: false when
   * nothing was cut or recognised. Throws when stitching a shape failed,
   * with the document as it was.
   */
  convertToLive(ids: readonly string[]): boolean;
  /** A new design of the front document's live blocks; null when it has none. */
  buildProject(): Project | null;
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

/** What the store asks of core: transforms of stitches, colour identity, new designs. */
export type StitchEngine = TransformEngine & EditEngine & RecognitionEngine & Pick<Core, 'colorIdentityKey' | 'newProject'>;

function pushPast(past: readonly StitchDoc[], doc: StitchDoc): StitchDoc[] {
  return [...past, doc].slice(-STITCH_UNDO_LIMIT);
}

// After undo or redo the selection names only blocks the shown document has: an undone paste takes its blocks with it.
function withSelectionIn(tab: StitchTab): StitchTab {
  const present = new Set(tab.doc.blocks.map((b) => b.id));
  const selectedIds = tab.selectedIds.filter((id) => present.has(id));
  return selectedIds.length === tab.selectedIds.length ? tab : { ...tab, selectedIds };
}

// Each colour once, in the order the blocks first use it.
function paletteOfBlocks(blocks: readonly StitchBlock[]): PaletteEntry[] {
  const seen = new Map<string, PaletteEntry>();
  for (const block of blocks) if (!seen.has(block.color.id)) seen.set(block.color.id, block.color);
  return [...seen.values()];
}

let pageEngine: StitchEngine | null = null;

/** The page's core, for the window's store. */
export function installStitchEngine(engine: StitchEngine): void {
  pageEngine = engine;
}

const pageBake: BakeObjects = async (objects, signal, ids) => (await import('../engine/redwork-client')).bakeObjects(objects, signal, ids);

export function createStitchFileStore(
  newId: () => string = randomUuid,
  engine: () => StitchEngine | null = () => pageEngine,
  bake: BakeObjects = pageBake,
  hoop: () => Hoop = defaultHoop,
  snapshot: () => SettingsSnapshot = currentSnapshot,
) {
  return createStore<StitchFileState>()((set, get) => {
    const liveWork = createLiveWork(
      {
        active: () => get().active(),
        edit: (doc) => get().edit(doc),
        setSelection: (ids) => get().setSelection(ids),
        status: () => get(),
        setStatus: (change) => set(change),
      },
      bake,
    );
    const runLive = liveWork.run;
    const cancelLiveWork = liveWork.cancel;
    const transformFront = async (ids: readonly string[], transform: BlockTransform) => {
      const tab = get().active();
      const core = engine();
      if (!tab || !core) return false;
      // Plain blocks with recognised shapes are stitched again at the new size; the rest scale as they are.
      const dense =
        transform.kind === 'scale' && transform.keepDensity && transformChanges(transform)
          ? keepDensityPieces(core, tab.doc, ids, transform, snapshot(), newId)
          : new Map<string, StitchBlock[]>();
      const plan = planBlockTransform(core, tab.doc, dense.size === 0 ? ids : ids.filter((id) => !dense.has(id)), transform);
      if (!plan) {
        if (dense.size === 0) return false;
        get().edit(withPieces(tab.doc, dense));
        return true;
      }
      if (plan.objects.length === 0) {
        get().edit(withPieces(plan.apply(tab.doc, []), dense));
        return true;
      }
      const checked = [...plan.ids, ...dense.keys()];
      return runLive(
        {
          objects: plan.objects,
          ids: plan.ids,
          stale: (started, now) => liveBlocksStale(started, now, checked),
          apply: (now, stitches) => ({ doc: withPieces(plan.apply(now, stitches), dense), selection: get().active()?.selectedIds ?? [] }),
        },
        'keep',
      );
    };
    // A document from a file may name block colours its palette lacks.
    const completed = (doc: StitchDoc) => {
      const core = engine();
      return core ? withPaletteOfBlocks(core, doc) : doc;
    };
    const replace = (tab: StitchTab) => set({ docs: { ...get().docs, [tab.id]: tab } });
    const replaceActive = (change: (tab: StitchTab) => StitchTab | null) => {
      const tab = get().active();
      const next = tab && change(tab);
      if (next) replace(next);
    };
    const storeEdits = createStoreEdits(
      {
        tabs: () => get().tabs,
        tab: (id) => get().docs[id],
        active: () => get().active(),
        edit: (doc) => get().edit(doc),
        setSelection: (ids) => get().setSelection(ids),
        replace: (id, change) => {
          const tab = get().docs[id];
          if (tab) replace({ ...tab, ...change });
        },
        closeTab: (id) => get().closeTab(id),
      },
      engine,
      newId,
    );
    return {
      ...storeEdits,
      tabs: [],
      activeId: null,
      docs: {},
      liveWorkBusy: false,
      liveWorkError: null,
      liveWorkDiagnostic: null,
      openDoc: (opened, tabId = newId(), filePath) => {
        if (get().docs[tabId]) return;
        const doc = completed(opened);
        const tab: StitchTab = { id: tabId, doc, saved: doc, past: [], future: [], selectedIds: [], ...(filePath ? { filePath } : {}) };
        set({ tabs: [...get().tabs, tabId], activeId: tabId, docs: { ...get().docs, [tabId]: tab } });
      },
      openPlan: (name, sourceFormat, blocks, filePath) =>
        get().openDoc({ name, sourceFormat, blocks, palette: paletteOfBlocks(blocks) }, undefined, filePath),
      active: () => {
        const { activeId, docs } = get();
        return activeId === null ? null : (docs[activeId] ?? null);
      },
      setActive: (id) => {
        if (id === get().activeId || (id !== null && !get().docs[id])) return;
        cancelLiveWork();
        set({ activeId: id });
      },
      closeTab: (id) => {
        if (!get().docs[id]) return;
        const { [id]: _closed, ...docs } = get().docs;
        const tabs = get().tabs.filter((t) => t !== id);
        const front = get().activeId === id;
        if (front) cancelLiveWork();
        set({ tabs, docs, activeId: front ? null : get().activeId });
      },
      reorderTab: (id, beforeId) => {
        const { tabs } = get();
        if (!tabs.includes(id) || id === beforeId || (beforeId !== null && !tabs.includes(beforeId))) return;
        const rest = tabs.filter((t) => t !== id);
        const at = beforeId === null ? rest.length : rest.indexOf(beforeId);
        const order = [...rest.slice(0, at), id, ...rest.slice(at)];
        if (order.some((t, i) => t !== tabs[i])) set({ tabs: order });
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
      transformBlocks: (ids, transform) => transformFront(ids, transform),
      moveBlocks: (ids, dx, dy) => transformFront(ids, { kind: 'move', dx, dy }),
      createRedwork: async (ids, options) => {
        const doc = get().active()?.doc;
        const plan = doc && planLiveRedwork(doc, ids, options);
        if (!plan) return false;
        return runLive(
          {
            objects: [...plan.merged.values()],
            ids: [...plan.merged.keys()],
            stale: (started, now) => liveBlocksStale(started, now, ids, { order: true, colour: true }),
            apply: (now, stitches) => ({ doc: applyLiveRedwork(now, plan, stitches), selection: [...plan.merged.keys()] }),
          },
          'reject',
        );
      },
      dissolveRedwork: async (ids, lineName) => {
        const doc = get().active()?.doc;
        const plan = doc && planLiveDissolve(doc, ids, lineName, newId);
        if (!plan) return false;
        const lines = [...plan.pieces.values()].flat();
        return runLive(
          {
            objects: lines,
            ids: lines.map((o) => o.id),
            stale: (started, now) => liveBlocksStale(started, now, plan.ids, { order: true }),
            apply: (now, stitches) => applyLiveDissolve(now, plan, stitches),
          },
          'reject',
        );
      },
      addLiveObjects: async (items) => {
        const core = engine();
        if (!core || !get().active() || items.length === 0) return false;
        // The items are the caller's; the blocks must not share them.
        const copies = structuredClone(items) as LiveItem[];
        const objects = copies.map((item) => item.object);
        return runLive(
          {
            objects,
            ids: objects.map((o) => o.id),
            stale: (started, now) => started !== now,
            apply: (now, stitches) => {
              const blocks = bakedBlocks(copies, stitches, newId);
              if (blocks.length === 0) return null;
              const doc = withBlockColors({ ...now, blocks: [...now.blocks, ...blocks] }, blocks, core.colorIdentityKey);
              return { doc, selection: blocks.map((b) => b.id) };
            },
          },
          'reject',
        );
      },
      editLiveBlocks: async (edits) => {
        const doc = get().active()?.doc;
        const plan = doc && planLiveEdits(doc, edits);
        if (!plan) return false;
        return runLive(
          {
            objects: plan.objects,
            ids: plan.ids,
            stale: (started, now) => liveBlocksStale(started, now, plan.ids),
            apply: (now, stitches) => ({ doc: applyLiveEdits(now, plan, stitches), selection: get().active()?.selectedIds ?? [] }),
          },
          'keep',
        );
      },
      convertToLive: (ids) => {
        const tab = get().active();
        const core = engine();
        if (!tab || !core) return false;
        const doc = convertBlocksToLive(core, tab.doc, ids, snapshot(), newId);
        if (doc === tab.doc) return false;
        get().edit(doc);
        return true;
      },
      buildProject: () => {
        const doc = get().active()?.doc;
        const core = engine();
        if (!doc || !core) return null;
        return projectOfBlocks(doc, core.newProject({ defaultHoop: hoop() }), core.colorIdentityKey);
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
      undo: () => {
        cancelLiveWork();
        replaceActive((tab) =>
          tab.past.length === 0
            ? null
            : withSelectionIn({ ...tab, doc: tab.past[tab.past.length - 1]!, past: tab.past.slice(0, -1), future: [...tab.future, tab.doc] }),
        );
      },
      redo: () => {
        cancelLiveWork();
        replaceActive((tab) =>
          tab.future.length === 0
            ? null
            : withSelectionIn({ ...tab, doc: tab.future[tab.future.length - 1]!, future: tab.future.slice(0, -1), past: pushPast(tab.past, tab.doc) }),
        );
      },
      anyDirty: () => Object.values(get().docs).some((tab) => tab.doc !== tab.saved),
      restoreSession: (restored, activeId) => {
        const fresh = restored.filter((tab) => !get().docs[tab.id]);
        if (fresh.length === 0) return;
        const docs = { ...get().docs };
        for (const { id, doc: restoredDoc, filePath } of fresh) {
          const doc = completed(restoredDoc);
          docs[id] = { id, doc, saved: doc, past: [], future: [], selectedIds: [], ...(filePath ? { filePath } : {}) };
        }
        const front = activeId !== null && fresh.some((tab) => tab.id === activeId) ? activeId : fresh[0]!.id;
        set({ tabs: [...get().tabs, ...fresh.map((tab) => tab.id)], docs, activeId: front });
      },
    };
  });
}

/** The store's tabs counted with the window's designs; its front document takes undo while in front. */
export function reportStitchTabs(router: TabRouter, stitchFiles: StitchFileStore): void {
  router.report({
    count: () => stitchFiles.getState().tabs.length,
    front: () => {
      const files = stitchFiles.getState();
      return files.activeId === null ? null : { undo: files.undo, redo: files.redo };
    },
  });
  stitchFiles.subscribe((s, prev) => {
    if (s.activeId !== prev.activeId) router.noticeFront();
  });
}
