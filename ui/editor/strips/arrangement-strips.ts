// The two strips that preview an arrangement over the canvas before it is
// made: copies of the selection in rows and columns, and the selection's
// units spread apart. Each has a small store, closes itself when the design
// or the selection changes under it, and ends in one editor action. They
// exclude one another and the appliqué contour tool.
//
//   const strips = createArrangementStrips({ editor, view, tabs, env });
//   strips.linear.getState().open();
//   strips.linear.getState().setField('countX', 4, true);
//   strips.linear.getState().apply();
import { type StoreApi, createStore } from 'zustand/vanilla';
import type { LinearLayout, LinearSpec } from '../../engine/operations/arrangement';
import type { MessageKey } from '../../messages/message-keys';
import type { DesignObject } from '../../model/project';
import { objectBounds } from '../edits/edit';
import { arrangedObjects } from '../edits/selection-sets';
import type { EditorEnv } from '../store/editor-env';
import type { EditorStore } from '../store/editor-store';
import type { TabRouter } from '../store/tab-router';
import type { ViewStore } from '../view-store';
import { type SpreadMoves, type SpreadUnits, spreadMoves, spreadUnits } from './spread-units';

/** Positions and objects an arrangement may make. */
export const MAX_LINEAR_CELLS = 500;
export const MAX_LINEAR_OBJECTS = 10_000;
const MAX_SPREAD_PERCENT = 500;
// Centres closer than this to the common centre give no direction.
const COINCIDENT = 1e-10;

export interface StripDeps {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  /** The window's tabs: the strips give way to a stitch-file tab in front. */
  readonly tabs: TabRouter;
  readonly env: EditorEnv;
  /** Ends the appliqué contour tool, which the strips exclude. */
  readonly endContourTool?: () => void;
}

export type LinearField = keyof LinearSpec;

export interface LinearStripState {
  readonly active: boolean;
  /** Raised at each opening: the strip's fields start afresh. */
  readonly session: number;
  readonly objects: readonly DesignObject[];
  readonly spec: LinearSpec;
  /** Values being typed, over the spec. */
  readonly draft: Readonly<Partial<Record<LinearField, number>>>;
  open(): void;
  close(): void;
  setField(field: LinearField, value: number | null, commit: boolean): void;
  /** The layout of the spec with the draft over it; null when closed, when there is none, or beyond 10,000 objects. */
  preview(): { readonly layout: LinearLayout; readonly spec: LinearSpec } | null;
  apply(): void;
}

export interface SpreadStripState {
  readonly active: boolean;
  readonly session: number;
  readonly source: SpreadUnits | null;
  readonly percent: number;
  readonly draft: number | null;
  open(): void;
  close(): void;
  setPercent(value: number | null, commit: boolean): void;
  preview(): (SpreadMoves & { readonly percent: number }) | null;
  apply(): void;
}

export const DEFAULT_LINEAR_SPEC: LinearSpec = { countX: 2, countY: 1, gapX: 0, gapY: 0 };

export interface StripNotice {
  readonly key: MessageKey;
  readonly params?: Readonly<Record<string, number | string>>;
}

/** What the arrangement strip says under its fields. */
export function linearStatus(preview: ReturnType<LinearStripState['preview']>): StripNotice {
  if (!preview) return { key: 'linear.limit', params: { n: MAX_LINEAR_CELLS } };
  return { key: 'linear.summary', params: { n: preview.layout.offsets.length, w: preview.layout.width, h: preview.layout.height } };
}

/** What the spread strip says: its status, then its hints. */
export function spreadStatus(source: SpreadUnits): StripNotice[] {
  const { units, center, maxPercent, skipped } = source;
  const centred = units.every((u) => {
    const x = (u.bounds.minX + u.bounds.maxX) / 2;
    const y = (u.bounds.minY + u.bounds.maxY) / 2;
    return Math.abs(x - center.x) < COINCIDENT && Math.abs(y - center.y) < COINCIDENT;
  });
  const status: StripNotice =
    units.length < 2
      ? { key: 'spread.tooFew' }
      : centred
        ? { key: 'spread.coincident' }
        : maxPercent === 0
          ? { key: 'spread.positionLimit' }
          : { key: 'spread.units', params: { n: units.length } };
  const hints: StripNotice[] = [];
  if (skipped.length > 0) hints.push({ key: 'spread.skipped', params: { names: skipped.map((u) => u.name).join(', ') } });
  if (maxPercent < MAX_SPREAD_PERCENT) hints.push({ key: 'spread.limit', params: { n: maxPercent } });
  return [status, ...hints];
}

// What an open strip watches: the design tab, its project and selection, the tool and the stitch-file tabs.
function watchChanges(deps: StripDeps, close: () => void): () => void {
  const start = deps.editor.getState();
  const stopEditor = deps.editor.subscribe((s) => {
    if (s.activeTabId !== start.activeTabId || s.project !== start.project || s.selection !== start.selection || s.activeTool !== 'select') {
      close();
    }
  });
  const stopFiles = deps.tabs.onFrontNotice(() => {
    if (deps.tabs.otherTabInFront()) close();
  });
  return () => {
    stopEditor();
    stopFiles();
  };
}

export function createArrangementStrips(deps: StripDeps) {
  let linear: StoreApi<LinearStripState>;
  let spread: StoreApi<SpreadStripState>;
  let unwatch: (() => void) | null = null;
  const release = () => {
    unwatch?.();
    unwatch = null;
  };

  // What opening either strip does first; false while a stitch-file tab is in front.
  const prepare = (): boolean => {
    if (deps.tabs.otherTabInFront()) return false;
    linear.getState().close();
    spread.getState().close();
    deps.endContourTool?.();
    deps.editor.getState().setTool('select');
    const view = deps.view.getState();
    view.setPendingPatternMotif(null);
    view.setPendingRadialPick(null);
    // A user view: the canvas does not fit the design again under the strip.
    view.setViewport(view.viewport, true);
    return true;
  };

  linear = createStore<LinearStripState>()((set, get) => ({
    active: false,
    session: 0,
    objects: [],
    spec: DEFAULT_LINEAR_SPEC,
    draft: {},
    open: () => {
      if (!prepare()) return;
      const { project, selection } = deps.editor.getState();
      const objects = arrangedObjects(deps.env, project, selection);
      if (objects.length === 0) return;
      set({ active: true, session: get().session + 1, objects, spec: DEFAULT_LINEAR_SPEC, draft: {} });
      unwatch = watchChanges(deps, () => get().close());
    },
    close: () => {
      if (!get().active) return;
      release();
      set({ active: false, objects: [], draft: {} });
    },
    setField: (field, value, commit) => {
      if (!get().active || (value !== null && !Number.isFinite(value))) return;
      const { [field]: _typed, ...draft } = get().draft;
      if (commit && value !== null) set({ spec: { ...get().spec, [field]: value }, draft });
      else set({ draft: value === null ? draft : { ...draft, [field]: value } });
    },
    preview: () => {
      const { active, objects, spec, draft } = get();
      if (!active) return null;
      const merged = { ...spec, ...draft };
      const bounds = objectBounds(deps.env, objects);
      const layout = bounds && deps.env.core.linearLayout(bounds, merged, deps.view.getState().rotationQuarters);
      if (!layout || objects.length * layout.offsets.length > MAX_LINEAR_OBJECTS) return null;
      return { layout, spec: merged };
    },
    apply: () => {
      const preview = get().preview();
      if (!preview || preview.layout.offsets.length < 2) return;
      get().close();
      deps.editor.getState().duplicateSelectionLinear(preview.spec, deps.view.getState().rotationQuarters);
    },
  }));

  spread = createStore<SpreadStripState>()((set, get) => ({
    active: false,
    session: 0,
    source: null,
    percent: 0,
    draft: null,
    open: () => {
      if (!prepare()) return;
      const { project, selection } = deps.editor.getState();
      set({ active: true, session: get().session + 1, source: spreadUnits(deps.env, project, selection), percent: 0, draft: null });
      unwatch = watchChanges(deps, () => get().close());
    },
    close: () => {
      if (!get().active) return;
      release();
      set({ active: false, source: null, draft: null });
    },
    setPercent: (value, commit) => {
      const { active, source } = get();
      if (!active || !source) return;
      if (value === null) return set({ draft: null });
      if (!Number.isFinite(value)) return;
      const allowed = Math.min(source.maxPercent, Math.max(0, Math.round(value)));
      set(commit ? { percent: allowed, draft: null } : { draft: allowed });
    },
    preview: () => {
      const { active, source, draft, percent } = get();
      if (!active || !source) return null;
      const shown = draft ?? percent;
      return { percent: shown, ...spreadMoves(deps.env, source, shown) };
    },
    apply: () => {
      const preview = get().preview();
      if (!preview || Object.keys(preview.deltas).length === 0) return;
      get().close();
      deps.editor.getState().spreadObjects(preview.percent);
    },
  }));

  return { linear, spread };
}

export type ArrangementStrips = ReturnType<typeof createArrangementStrips>;
