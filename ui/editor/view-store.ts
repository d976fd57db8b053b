// How the window shows the design and is used, as opposed to what the design
// is: viewport, view rotation per tab, snapping, stitch view, freehand
// preferences, symmetry view per tab, multi-hoop view, floating panels, the
// pick modes waiting for a click on the canvas and a few busy flags. Nothing
// here is part of a project or of undo. Preferences that outlive the window
// are read from web storage once, when the store is made, and written by
// their setters; a storage that fails leaves the value in memory only.
import { createStore } from 'zustand/vanilla';
import type { SymmetryAxis } from '../engine/operations/files';
import type { CanvasMenuOptions } from './menu-options';
import type { MultiHoopView } from '../model/multi-hoop';
import type { Point } from '../model/path';

/** A radial pivot request: motifs to repeat about the pressed point, or a radial pattern to move the pivot of. */
export interface RadialPick {
  readonly ids?: readonly string[];
  readonly genId?: string;
}
import { settingsStore } from '../model/settings/settings-store';

export const VIEW_KEYS = {
  stitchView: 'hemforge.stitchView',
  liveCalc: 'hemforge.liveCalc',
  darkCanvas: 'hemforge.darkCanvasBg',
  fingerDraws: 'hemforge.fingerDraws',
  freehandClose: 'hemforge.freehandClose',
  freehandColor: 'hemforge.freehandColor',
  freehandStitch: 'hemforge.freehandStitch',
  freehandSatinWidthMm: 'hemforge.freehandSatinWidthMm',
  rotationQuarters: 'hemforge.rotationQuarters',
  rotationByTab: 'hemforge.rotationByTab',
  shapeGripsLocked: 'tessaryn.shapeGripsLocked.v1',
  freehandPressure: 'tessaryn.freehandPressure.v1',
  collapsedSections: 'tessaryn.collapsedSections.v1',
} as const;

/** A tab's axis as a running drag or a typed field shows it before the one commit. */
export interface AxisDraft {
  readonly tabId: string;
  readonly axis: SymmetryAxis;
}

/** The selection the symmetry panel previews about an axis before it is linked. */
export interface SymmetryPreviewRequest {
  readonly tabId: string;
  readonly axisId: string;
  readonly sourceIds: readonly string[];
}

export interface Viewport {
  readonly scale: number;
  readonly tx: number;
  readonly ty: number;
}

export interface SymmetryView {
  readonly axisId: string | null;
  readonly enabled: boolean;
  readonly selected: boolean;
  readonly joined?: boolean;
  readonly sector?: number;
  readonly regionAxisCount?: number;
  readonly regionLocked?: boolean;
  readonly lastDrawingMode?: SymmetryDrawingMode;
}

export type SymmetryDrawingMode = 'joined' | 'copies' | 'off';

/** A panel's place while it floats. */
export interface PanelPlace {
  readonly x: number;
  readonly y: number;
}

export interface ViewFields {
  readonly viewport: Viewport;
  readonly fitScale: number;
  readonly userView: boolean;
  readonly cursorMm: Point | null;
  readonly snapEnabled: boolean;
  readonly nodeSnapEnabled: boolean;
  readonly shapeGripsLocked: boolean;
  readonly shapeId: string;
  readonly stitchView: boolean;
  readonly liveCalc: boolean;
  readonly dimObjects: boolean;
  readonly darkCanvas: boolean;
  readonly fingerDraws: boolean;
  readonly freehandClose: boolean;
  readonly freehandColorId: string | null;
  readonly freehandStitch: 'running' | 'satin';
  readonly freehandSatinWidthMm: number | null;
  readonly freehandPressure: boolean;
  readonly rotationQuarters: number;
  readonly rotationByTab: Readonly<Record<string, number>>;
  readonly collapsedSections: ReadonlySet<string>;
  readonly multiHoop: MultiHoopView;
  readonly floatingPanels: Readonly<Record<string, PanelPlace>>;
  readonly symmetryByTab: Readonly<Record<string, SymmetryView>>;
  readonly symmetryAxisDraft: AxisDraft | null;
  readonly symmetryPreview: SymmetryPreviewRequest | null;
  readonly pendingPathBind: string | null;
  readonly pendingPatternMotif: readonly string[] | null;
  readonly pendingRadialPick: RadialPick | null;
  readonly pendingFillGuide: string | null;
  readonly fillGuideError: string | null;
  readonly pendingKnifePath: boolean;
  readonly knifePathError: string | null;
  /** What the canvas adds to the selection's commands, or a function read as a menu opens. */
  readonly selectionMenuExtra: CanvasMenuOptions | (() => CanvasMenuOptions) | null;
  readonly canvasBusy: boolean;
  readonly workBusy: string | null;
  readonly stitchPictureIds: string;
}

export interface ViewActions {
  setViewport(viewport: Viewport, byUser?: boolean): void;
  setFitScale(scale: number): void;
  applyFit(viewport: Viewport, fitScale: number): void;
  /** Takes what a fit rule decided: an applied fit, or the user's view with a new fit scale. */
  takeFit(change: { readonly viewport: Viewport; readonly fitScale: number; readonly userView: boolean }): void;
  setCursor(point: Point | null): void;
  setSnapEnabled(on: boolean): void;
  setNodeSnapEnabled(on: boolean): void;
  setShapeGripsLocked(on: boolean): void;
  setShapeId(id: string): void;
  setStitchView(on: boolean): void;
  setLiveCalc(on: boolean): void;
  setDimObjects(on: boolean): void;
  setDarkCanvas(on: boolean): void;
  setFingerDraws(on: boolean): void;
  setFreehandClose(on: boolean): void;
  setFreehandColorId(id: string | null): void;
  setFreehandStitch(stitch: 'running' | 'satin'): void;
  setFreehandSatinWidthMm(width: number | null): void;
  setFreehandPressure(on: boolean): void;
  setRotationQuarters(quarters: number): void;
  /** Records the current rotation under the tab being left and takes the target tab's. */
  carryRotationToTab(fromTab: string | null, toTab: string): void;
  toggleSection(id: string): void;
  setMultiHoop(patch: Partial<MultiHoopView>): void;
  setPanelFloating(id: string, on: boolean, position?: PanelPlace): void;
  setPanelPos(id: string, x: number, y: number): void;
  setSymmetryView(tabId: string, patch: Partial<SymmetryView>): void;
  setSymmetryAxisDraft(draft: AxisDraft | null): void;
  setSymmetryPreview(preview: SymmetryPreviewRequest | null): void;
  setPendingPathBind(generatorId: string | null): void;
  setPendingPatternMotif(ids: readonly string[] | null): void;
  setPendingRadialPick(pick: RadialPick | null): void;
  setPendingFillGuide(fillId: string | null): void;
  setFillGuideError(message: string | null): void;
  setPendingKnifePath(on: boolean): void;
  setKnifePathError(message: string | null): void;
  setSelectionMenuExtra(extra: CanvasMenuOptions | (() => CanvasMenuOptions) | null): void;
  setCanvasBusy(on: boolean): void;
  setWorkBusy(name: string | null): void;
  setStitchPictureIds(ids: string): void;
}

export type ViewState = ViewFields & ViewActions;

/** The drawing mode of a tab's symmetry view. */
export function symmetryDrawingMode(view: SymmetryView | undefined): SymmetryDrawingMode {
  if (view?.joined) return 'joined';
  return view?.enabled ? 'copies' : 'off';
}

/** Clamped to 1 … 8 mm and rounded to 0.1 mm; null for no width. */
export function normaliseSatinWidth(width: number | null): number | null {
  if (width === null || !Number.isFinite(width)) return null;
  return Math.round(Math.min(8, Math.max(1, width)) * 10) / 10;
}

const quarters = (q: number) => ((Math.round(q) % 4) + 4) % 4;

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function read(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) storage()?.removeItem(key);
    else storage()?.setItem(key, value);
  } catch {
    // The value lives in memory only.
  }
}

const flag = (on: boolean) => (on ? '1' : '0');

function readJson(key: string): unknown {
  const text = read(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function readRotationByTab(): Record<string, number> {
  const stored = readJson(VIEW_KEYS.rotationByTab);
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return {};
  const out: Record<string, number> = {};
  for (const [tab, value] of Object.entries(stored)) {
    if (typeof value === 'number' && Number.isFinite(value)) out[tab] = quarters(value);
  }
  return out;
}

function readCollapsed(): Set<string> {
  const stored = readJson(VIEW_KEYS.collapsedSections);
  return new Set(Array.isArray(stored) ? stored.filter((id): id is string => typeof id === 'string') : []);
}

function readSatinWidth(): number | null {
  const text = read(VIEW_KEYS.freehandSatinWidthMm);
  return text === null || text === '' ? null : normaliseSatinWidth(Number(text));
}

function storedFields(): Pick<
  ViewFields,
  | 'shapeGripsLocked' | 'stitchView' | 'liveCalc' | 'darkCanvas' | 'fingerDraws' | 'freehandClose' | 'freehandColorId'
  | 'freehandStitch' | 'freehandSatinWidthMm' | 'freehandPressure' | 'rotationQuarters' | 'rotationByTab' | 'collapsedSections'
> {
  const rotation = read(VIEW_KEYS.rotationQuarters);
  return {
    shapeGripsLocked: read(VIEW_KEYS.shapeGripsLocked) === '1',
    stitchView: read(VIEW_KEYS.stitchView) !== '0',
    liveCalc: read(VIEW_KEYS.liveCalc) !== '0',
    darkCanvas: read(VIEW_KEYS.darkCanvas) === '1',
    fingerDraws: read(VIEW_KEYS.fingerDraws) === '1',
    freehandClose: read(VIEW_KEYS.freehandClose) !== '0',
    freehandColorId: read(VIEW_KEYS.freehandColor) || null,
    freehandStitch: read(VIEW_KEYS.freehandStitch) === 'satin' ? 'satin' : 'running',
    freehandSatinWidthMm: readSatinWidth(),
    freehandPressure: read(VIEW_KEYS.freehandPressure) === 'true',
    rotationQuarters: rotation === '1' || rotation === '2' || rotation === '3' ? Number(rotation) : 0,
    rotationByTab: readRotationByTab(),
    collapsedSections: readCollapsed(),
  };
}

function multiHoopFromSettings(): MultiHoopView {
  const s = settingsStore.getState();
  return {
    enabled: s.multiHoopEnabled,
    mode: 'grid',
    hoopOverlapMm: s.multiHoopOverlapMm,
    stitchOverlapMm: Math.min(s.stitchOverlapMm, s.multiHoopOverlapMm),
    keepWhole: s.multiHoopKeepWhole,
    offsetMm: { x: 0, y: 0 },
  };
}

const SYMMETRY_VIEW: SymmetryView = { axisId: null, enabled: false, selected: false };

export function createViewStore(multiHoop: () => MultiHoopView = multiHoopFromSettings) {
  return createStore<ViewState>()((set, get) => {
    const stored = <K extends keyof ViewFields>(field: K, key: string, text: (value: ViewFields[K]) => string | null) =>
      (value: ViewFields[K]) => {
        set({ [field]: value } as Pick<ViewFields, K>);
        write(key, text(value));
      };
    return {
      viewport: { scale: 4, tx: 0, ty: 0 },
      fitScale: 4,
      userView: false,
      cursorMm: null,
      snapEnabled: true,
      nodeSnapEnabled: false,
      shapeId: 'star',
      dimObjects: false,
      ...storedFields(),
      multiHoop: multiHoop(),
      floatingPanels: {},
      symmetryByTab: {},
      symmetryAxisDraft: null,
      symmetryPreview: null,
      pendingPathBind: null,
      pendingPatternMotif: null,
      pendingRadialPick: null,
      pendingFillGuide: null,
      fillGuideError: null,
      pendingKnifePath: false,
      knifePathError: null,
      selectionMenuExtra: null,
      canvasBusy: false,
      workBusy: null,
      stitchPictureIds: '',

      setViewport: (viewport, byUser = true) => set(byUser ? { viewport, userView: true } : { viewport }),
      setFitScale: (fitScale) => set({ fitScale }),
      applyFit: (viewport, fitScale) => set({ viewport, fitScale, userView: false }),
      takeFit: ({ viewport, fitScale, userView }) => set({ viewport, fitScale, userView }),
      setCursor: (cursorMm) => set({ cursorMm }),
      setSnapEnabled: (snapEnabled) => set({ snapEnabled }),
      setNodeSnapEnabled: (nodeSnapEnabled) => set({ nodeSnapEnabled }),
      setShapeGripsLocked: stored('shapeGripsLocked', VIEW_KEYS.shapeGripsLocked, flag),
      setShapeId: (shapeId) => set({ shapeId }),
      setStitchView: (on) => {
        set(on ? { stitchView: true, dimObjects: false } : { stitchView: false });
        write(VIEW_KEYS.stitchView, flag(on));
      },
      setLiveCalc: (on) => {
        stored('liveCalc', VIEW_KEYS.liveCalc, flag)(on);
        // A paused calculation leaves nothing running in the stitch worker.
        if (!on) void import('../engine/stitch-worker-client').then((client) => client.cancelAllStitchJobs());
      },
      // Dimming hides the stitch view for this window only: the stored preference stays.
      setDimObjects: (on) => set(on ? { dimObjects: true, stitchView: false } : { dimObjects: false }),
      setDarkCanvas: stored('darkCanvas', VIEW_KEYS.darkCanvas, flag),
      setFingerDraws: stored('fingerDraws', VIEW_KEYS.fingerDraws, flag),
      setFreehandClose: stored('freehandClose', VIEW_KEYS.freehandClose, flag),
      setFreehandColorId: stored('freehandColorId', VIEW_KEYS.freehandColor, (id) => id),
      setFreehandStitch: stored('freehandStitch', VIEW_KEYS.freehandStitch, (stitch) => stitch),
      setFreehandSatinWidthMm: (width) => {
        const value = normaliseSatinWidth(width);
        set({ freehandSatinWidthMm: value });
        write(VIEW_KEYS.freehandSatinWidthMm, value === null ? null : String(value));
      },
      setFreehandPressure: stored('freehandPressure', VIEW_KEYS.freehandPressure, (on) => String(on)),
      setRotationQuarters: (q) => {
        set({ rotationQuarters: quarters(q) });
        write(VIEW_KEYS.rotationQuarters, String(quarters(q)));
        write(VIEW_KEYS.rotationByTab, JSON.stringify(get().rotationByTab));
      },
      carryRotationToTab: (fromTab, toTab) => {
        const byTab = { ...get().rotationByTab };
        if (fromTab !== null) byTab[fromTab] = get().rotationQuarters;
        const rotationQuarters = byTab[toTab] ?? 0;
        set({ rotationByTab: byTab, rotationQuarters });
        write(VIEW_KEYS.rotationQuarters, String(rotationQuarters));
        write(VIEW_KEYS.rotationByTab, JSON.stringify(byTab));
      },
      toggleSection: (id) => {
        const collapsed = new Set(get().collapsedSections);
        if (collapsed.has(id)) collapsed.delete(id);
        else collapsed.add(id);
        set({ collapsedSections: collapsed });
        write(VIEW_KEYS.collapsedSections, JSON.stringify([...collapsed]));
      },
      setMultiHoop: (patch) => {
        const next = { ...get().multiHoop, ...patch };
        set({ multiHoop: { ...next, stitchOverlapMm: Math.min(next.stitchOverlapMm, next.hoopOverlapMm) } });
      },
      setPanelFloating: (id, on, position) => {
        const { [id]: _was, ...others } = get().floatingPanels;
        if (!on) return set({ floatingPanels: others });
        const n = Object.keys(others).length;
        set({ floatingPanels: { ...others, [id]: position ?? { x: 96 + 28 * n, y: 104 + 28 * n } } });
      },
      setPanelPos: (id, x, y) => {
        if (get().floatingPanels[id]) set({ floatingPanels: { ...get().floatingPanels, [id]: { x, y } } });
      },
      setSymmetryView: (tabId, patch) =>
        set({ symmetryByTab: { ...get().symmetryByTab, [tabId]: { ...SYMMETRY_VIEW, ...get().symmetryByTab[tabId], ...patch } } }),
      setSymmetryAxisDraft: (symmetryAxisDraft) => set({ symmetryAxisDraft }),
      setSymmetryPreview: (symmetryPreview) => set({ symmetryPreview }),

      // A click on the canvas answers one waiting mode: starting one ends those it competes with.
      setPendingPathBind: (pendingPathBind) => set({ pendingPathBind, pendingRadialPick: null, fillGuideError: null }),
      setPendingRadialPick: (pendingRadialPick) =>
        set({ pendingRadialPick, pendingPatternMotif: null, pendingPathBind: null, pendingFillGuide: null, pendingKnifePath: false }),
      setPendingPatternMotif: (pendingPatternMotif) => set({ pendingPatternMotif, pendingRadialPick: null }),
      setPendingFillGuide: (pendingFillGuide) => set({ pendingFillGuide, fillGuideError: null, pendingRadialPick: null }),
      setFillGuideError: (fillGuideError) => set({ fillGuideError }),
      setPendingKnifePath: (pendingKnifePath) => set({ pendingKnifePath, knifePathError: null, pendingRadialPick: null }),
      setKnifePathError: (knifePathError) => set({ knifePathError }),
      setSelectionMenuExtra: (selectionMenuExtra) => set({ selectionMenuExtra }),
      setCanvasBusy: (canvasBusy) => set({ canvasBusy }),
      setWorkBusy: (workBusy) => set({ workBusy }),
      setStitchPictureIds: (stitchPictureIds) => {
        if (stitchPictureIds !== get().stitchPictureIds) set({ stitchPictureIds });
      },
    };
  });
}

export type ViewStore = ReturnType<typeof createViewStore>;
