// The design editor's store of one window: design tabs, the active tab's
// project with its selection and snapshot undo, and every editing action.
// Actions change the project only through the commit (commit.ts); one that
// changes nothing leaves the store as it was and makes no undo step.
//
//   const editor = createEditorStore(editorEnv(await loadCore()));
//   editor.getState().addObjects([object]);
//   editor.getState().routeUndo();
//
// Pass the window's tab router (tab-router.ts) so that undo and the tab
// limit take in the stitch-file tabs.
import { createStore } from 'zustand/vanilla';
import type { BooleanOp } from '../../engine/operations/geometry';
import type { Path, Point } from '../../model/path';
import type { Project } from '../../model/project';
import * as basting from '../edits/basting';
import * as clipboard from '../edits/clipboard';
import * as duplicates from '../edits/duplicates';
import { type GridRequest, selectionGrid } from '../edits/grid-layout';
import type { GridLayout } from '../../engine/operations/arrangement';
import * as knife from '../shapes/knife';
import { addDrawnPath, addDrawnShape } from '../edits/drawing';
import * as generators from '../edits/generators';
import * as imageImport from '../edits/image-import';
import * as guides from '../edits/guides';
import * as layout from '../edits/layout';
import * as nodes from '../edits/nodes';
import * as objects from '../edits/objects';
import * as order from '../edits/order';
import * as palette from '../edits/palette';
import * as patterns from '../edits/patterns';
import * as redwork from '../edits/redwork';
import * as spread from '../edits/spread';
import * as symmetry from '../edits/symmetry';
import * as transforms from '../edits/transforms';
import type { Edit } from '../edits/edit';
import { removeHoles, smoothObjects, splitCandidates, splitParts } from '../shapes/cleanup';
import { booleanCombine, knockOut } from '../shapes/booleans';
import { patchFromContour } from '../shapes/patch';
import type { ShapeResult } from '../shapes/shape-result';
import { type CommitOptions, commitProject } from './commit';
import type { EditorEnv } from './editor-env';
import { type EditorChange, type EditorFields, MAX_OPEN_TABS, type ToolName, freshSession } from './editor-state';
import * as history from './history';
import { type LocalUndoScope, type LocalUndoStore, createLocalUndoStore } from './local-undo';
import * as selection from './selection';
import { type TabRouter, createTabRouter } from './tab-router';
import * as tabs from './tabs';

export type CleanupKind = 'smooth' | 'removeHoles' | 'splitParts';

const CLEANUPS = { smooth: smoothObjects, removeHoles, splitParts } as const;

type Bound<F> = F extends (e: Edit, ...args: infer A) => EditorChange ? (...args: A) => void : never;
type BoundAll<T> = { readonly [K in keyof T]: Bound<T[K]> };

const EDITS = {
  ...objects, ...order, ...guides, ...layout, ...basting, ...palette, ...imageImport, ...generators, ...patterns, ...symmetry,
  ...transforms, ...clipboard, ...duplicates, ...spread, addDrawnPath, addDrawnShape,
};
type Edits = BoundAll<typeof EDITS>;

export interface EditorActions extends Edits {
  newTab(): void;
  openProjectInNewTab(project: Project, filePath?: string | null, tabId?: string): void;
  loadProject(project: Project): void;
  restoreSession(entries: readonly tabs.RestoredTab[], preferredId?: string): void;
  switchTab(id: string): void;
  closeTab(id: string): void;
  closeTabForPath(path: string): void;
  tabIdForPath(path: string): string | null;
  reorderTab(id: string, beforeId: string | null): void;
  setFilePath(path: string | null): void;
  tabInfo(): tabs.TabInfo[];
  isDirty(): boolean;
  anyDirty(): boolean;
  markSaved(): void;
  completeSave(tabId: string, started: Project, saved: Project, path: string): void;
  /** Design tabs and stitch-file tabs together. */
  openTabCount(): number;
  /** Callers that open a document check this first and show "tabs.limitReached". */
  tabLimitReached(): boolean;

  setSelection(ids: readonly string[]): void;
  selectAll(): void;
  invertSelection(): void;
  selectSameColor(): void;
  selectImage(): void;
  setTool(name: ToolName): void;

  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** Undo as the shortcuts, toolbar and touch gestures mean it: the front stitch document, a local scope, or the design. */
  routeUndo(): void;
  routeRedo(): void;
  /** A tool's own undo steps, which the routed undo and redo reach before the design's. */
  publishLocalUndo(scope: LocalUndoScope): void;
  withdrawLocalUndo(owner: string): void;

  /** Joins two open ends (node references "<id>:<subpath>:<anchor>"); true when joined. */
  connectNodes(first: string, second: string): boolean;
  /** Whether `connectNodes` would join the pair now. */
  canConnectNodes(first: string, second: string): boolean;
  /** A knife stroke cuts the one shape it crosses; the answer carries the hint when it cuts none. */
  cutWithStroke(line: readonly Point[]): knife.KnifeOutcome;
  /** Every shown object cut along the path of object `cutterId`. */
  cutAlongPath(cutterId: string): knife.KnifeOutcome & { readonly cutCount: number };
  /** Merges running lines into one redwork object per colour; true when created. */
  createRedwork(ids: readonly string[], options: redwork.RedworkOptions): boolean;
  /** One running line per subpath of each redwork object; true when any was dissolved. */
  dissolveRedwork(ids: readonly string[], baseName: string): boolean;

  /** Smooths, removes the holes of, or splits into parts the selected unlocked shapes; one commit, and what it did. */
  cleanupSelection(kind: CleanupKind): ShapeResult;
  /** Combines the selected shapes into one; one commit when it worked, and what happened. */
  combineSelection(op: BooleanOp): ShapeResult;
  /** Cuts each object of the set by all stitched after it; one commit. */
  knockOutObjects(ids: readonly string[]): ShapeResult;
  /** Adds the contour as an appliqué patch of the selection, at the bottom of the list, selected. */
  addPatchFromContour(contour: Path | null): ShapeResult;
  /** Whether a selected object has separate parts to split. */
  canSplitSelection(): boolean;
  /** The unlocked selected objects a grid duplicate would copy, and the grid it would lay out now. */
  selectionGrid(request: GridRequest): { readonly items: number; readonly layout: GridLayout | null };

  /** The commit for actions built elsewhere (clipboard, tools): `candidate` replaces the project. */
  commit(candidate: Project, selection?: readonly string[], options?: CommitOptions): void;
}

export type EditorStoreState = EditorFields & EditorActions;
export type EditorStore = ReturnType<typeof createEditorStore>;

export interface EditorStoreParts {
  /** The window's tabs, which the stitch-file store reports to as well. */
  readonly tabs?: TabRouter;
  /** The window's open local undo scope; an editor without a window keeps its own. */
  readonly localUndo?: LocalUndoStore;
}

export function createEditorStore(env: EditorEnv, parts: EditorStoreParts = {}) {
  const router = parts.tabs ?? createTabRouter();
  const localUndo = parts.localUndo ?? createLocalUndoStore();
  const store = createStore<EditorStoreState>()((set, get) => {
    const apply = (change: EditorChange) => {
      if (change && Object.keys(change).length > 0) set(change);
    };
    const stitchTabsOpen = () => router.otherTabCount() > 0;
    // An edit's answer applied, and whether it changed the project.
    const changed = (change: EditorChange) => {
      const before = get().project;
      apply(change);
      return get().project !== before;
    };
    const edits = Object.fromEntries(
      Object.entries(EDITS).map(([name, edit]) => [
        name,
        (...args: unknown[]) => apply((edit as (e: Edit, ...a: unknown[]) => EditorChange)({ env, state: get() }, ...args)),
      ]),
    ) as unknown as Edits;
    const firstTab = env.newId();
    const start = tabs.newProject(env);

    return {
      ...freshSession(start),
      activeTool: 'select',
      clipboard: null,
      styleClipboard: null,
      fitRequest: 0,
      tabs: [firstTab],
      activeTabId: firstTab,
      sessions: {},
      symmetryError: null,
      ...edits,

      newTab: () => apply(tabs.newTab(env, get())),
      openProjectInNewTab: (project, filePath, tabId) => apply(tabs.openProjectInNewTab(env, get(), project, filePath ?? null, tabId)),
      loadProject: (project) => {
        const state = get();
        const loaded = structuredClone(project);
        const change = commitProject(env, state, loaded, undefined, { rememberColors: false, trackRotations: false }) ?? {};
        set({ ...change, savedRef: change.project ?? loaded, imageSelected: false, fitRequest: state.fitRequest + 1 });
      },
      restoreSession: (entries, preferredId) => apply(tabs.restoreSession(get(), entries, preferredId)),
      switchTab: (id) => apply(tabs.switchTab(get(), id)),
      closeTab: (id) => apply(tabs.closeTab(get(), id, stitchTabsOpen())),
      closeTabForPath: (path) => apply(tabs.closeTabForPath(env, get(), path, stitchTabsOpen())),
      tabIdForPath: (path) => tabs.tabIdForPath(get(), path),
      reorderTab: (id, beforeId) => apply(tabs.reorderTab(get(), id, beforeId)),
      setFilePath: (path) => set({ filePath: path }),
      tabInfo: () => tabs.tabInfo(get()),
      isDirty: () => get().project !== get().savedRef,
      anyDirty: () => tabs.anyDirty(get()),
      markSaved: () => set({ savedRef: get().project }),
      completeSave: (tabId, started, saved, path) => apply(tabs.completeSave(get(), tabId, started, saved, path)),
      openTabCount: () => router.openTabCount(),
      tabLimitReached: () => get().openTabCount() >= MAX_OPEN_TABS,

      setSelection: (ids) => apply(selection.setSelection(get(), ids)),
      selectAll: () => apply(selection.selectAll(get())),
      invertSelection: () => apply(selection.invertSelection(get())),
      selectSameColor: () => apply(selection.selectSameColor(get())),
      selectImage: () => apply(selection.selectImage(get())),
      setTool: (name) => set({ activeTool: name }),

      undo: () => apply(history.undo(get())),
      redo: () => apply(history.redo(get())),
      canUndo: () => get().past.length > 0,
      canRedo: () => get().future.length > 0,
      routeUndo: () => router.routeUndo(),
      routeRedo: () => router.routeRedo(),
      publishLocalUndo: (scope) => localUndo.getState().publish(scope),
      withdrawLocalUndo: (owner) => localUndo.getState().clear(owner),

      connectNodes: (first, second) => changed(nodes.connectNodes({ env, state: get() }, first, second)),
      canConnectNodes: (first, second) => nodes.canConnectNodes({ env, state: get() }, first, second),
      cutWithStroke: (line) => {
        const outcome = knife.knifeStroke(env, get().project.objects, get().selection, line);
        if (outcome.edits) get().applyObjectEdits(outcome.edits);
        return outcome;
      },
      cutAlongPath: (cutterId) => {
        const outcome = knife.knifeByPath(env, get().project.objects, cutterId);
        if (outcome.edits) get().applyObjectEdits(outcome.edits);
        return outcome;
      },
      createRedwork: (ids, options) => changed(redwork.createRedwork({ env, state: get() }, ids, options)),
      dissolveRedwork: (ids, baseName) => changed(redwork.dissolveRedwork({ env, state: get() }, ids, baseName)),

      cleanupSelection: (kind) => {
        const { project, selection } = get();
        const result = CLEANUPS[kind](env, project.objects, selection);
        if (result.status === 'ok' && result.edits) apply(objects.applyObjectEdits({ env, state: get() }, result.edits));
        return result;
      },
      combineSelection: (op) => {
        const result = booleanCombine(env, get().project.objects, get().selection, op);
        if (result.status === 'ok' && result.edits) get().applyObjectEdits(result.edits);
        return result;
      },
      knockOutObjects: (ids) => {
        const result = knockOut(env, get().project.objects, ids);
        if (result.status === 'ok' && result.edits) get().applyObjectEdits(result.edits);
        return result;
      },
      addPatchFromContour: (contour) => {
        const { project, selection } = get();
        const result = patchFromContour(env, project.objects, selection, contour, (id) => project.palette.find((entry) => entry.id === id));
        if (result.status === 'ok' && result.edits) get().applyObjectEdits(result.edits);
        return result;
      },
      canSplitSelection: () => splitCandidates(env, get().project.objects, get().selection).length > 0,
      selectionGrid: (request) => selectionGrid({ env, state: get() }, request),

      commit: (candidate, chosen, options) => apply(commitProject(env, get(), candidate, chosen, options)),
    };
  });
  // A tool's own undo steps come before the design's.
  router.reportDesigns({
    count: () => store.getState().tabs.length,
    front: () => ({
      undo: () => {
        const scope = localUndo.getState().scope;
        if (scope) return scope.canUndo ? scope.undo() : undefined;
        store.getState().undo();
      },
      redo: () => {
        const scope = localUndo.getState().scope;
        if (scope) return scope.canRedo ? scope.redo() : undefined;
        store.getState().redo();
      },
    }),
  });
  return store;
}
