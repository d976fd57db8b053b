// The per-tab symmetry view: which axis the tab draws with and in which
// mode (off, mirrored copies, one connected shape), and the axis's own
// selection on the canvas. The registry itself is the project's; these
// operations only read it and steer the view store.
import type { Core } from '../engine/core';
import type { SymmetryAxis } from '../engine/operations/files';
import type { EditorStore } from '../editor/store/editor-store';
import { type SymmetryDrawingMode, type SymmetryView, type ViewStore, symmetryDrawingMode } from '../editor/view-store';
import type { Point } from '../model/path';
import type { Project } from '../model/project';
import { translate } from '../messages/i18n';

export interface SymmetryDeps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
}

export enum KeepAxisSelected {
  No,
  Yes,
}

/** The project's axes in registry order. */
export function projectAxes(project: Project): SymmetryAxis[] {
  return Object.values(project.symmetryAxes ?? {}) as SymmetryAxis[];
}

/** The axis a tab's view works with: its own, else the project's first. */
export function tabAxis(project: Project, symmetry: SymmetryView | undefined): SymmetryAxis | null {
  const axes = project.symmetryAxes ?? {};
  const own = symmetry?.axisId ? (axes[symmetry.axisId] as SymmetryAxis | undefined) : undefined;
  return own ?? projectAxes(project)[0] ?? null;
}

/** (x, y) turned by the view's quarter turns, so that it keeps its place on the screen. */
function turnedByQuarters(v: Point, quarters: number): Point {
  let p = v;
  for (let i = 0; i < ((quarters % 4) + 4) % 4; i++) p = { x: -p.y, y: p.x };
  return p;
}

export function setDrawingMode(
  { core, editor, view }: SymmetryDeps,
  tabId: string,
  mode: SymmetryDrawingMode,
  keep: KeepAxisSelected = KeepAxisSelected.No,
): void {
  const { activeTabId, project } = editor.getState();
  if (tabId !== activeTabId) return;
  const v = view.getState();
  const current = v.symmetryByTab[tabId];
  const axis = tabAxis(project, current);
  if (!axis) return;
  const selected = keep === KeepAxisSelected.Yes && !!current?.selected;
  if (mode === 'off') {
    const leaving = symmetryDrawingMode(current);
    v.setSymmetryView(tabId, {
      axisId: axis.id,
      enabled: false,
      joined: false,
      ...(leaving !== 'off' ? { lastDrawingMode: leaving } : {}),
    });
    return;
  }
  if (mode === 'copies') {
    v.setSymmetryView(tabId, { axisId: axis.id, enabled: true, joined: false, lastDrawingMode: 'copies', selected });
    return;
  }
  const sectors = 2 * axis.count;
  const keepsRegion =
    current?.axisId === axis.id &&
    current.regionAxisCount === axis.count &&
    Number.isInteger(current.sector) &&
    current.sector! >= 0 &&
    current.sector! < sectors;
  const offset = turnedByQuarters({ x: 1, y: 0.7 }, v.rotationQuarters);
  const sector = keepsRegion
    ? current!.sector!
    : core.symmetrySector(axis, { x: axis.center.x + offset.x, y: axis.center.y + offset.y });
  v.setSymmetryView(tabId, {
    axisId: axis.id,
    selected,
    enabled: false,
    joined: true,
    lastDrawingMode: 'joined',
    sector,
    regionAxisCount: axis.count,
    regionLocked: keepsRegion ? !!current!.regionLocked : false,
  });
}

const lastMode = (symmetry: SymmetryView | undefined): Exclude<SymmetryDrawingMode, 'off'> =>
  symmetry?.lastDrawingMode === 'joined' ? 'joined' : 'copies';

/** Off goes to the last drawing mode; any drawing mode goes off. */
export function toggleDrawing(deps: SymmetryDeps, tabId: string): void {
  const symmetry = deps.view.getState().symmetryByTab[tabId];
  setDrawingMode(deps, tabId, symmetryDrawingMode(symmetry) === 'off' ? lastMode(symmetry) : 'off');
}

/** Copies and connected shape change places; from off, the mode after the last one. */
export function switchDrawingMode(deps: SymmetryDeps, tabId: string): void {
  const symmetry = deps.view.getState().symmetryByTab[tabId];
  const mode = symmetryDrawingMode(symmetry);
  const from = mode === 'off' ? lastMode(symmetry) : mode;
  setDrawingMode(deps, tabId, from === 'copies' ? 'joined' : 'copies');
}

export function selectAxis({ editor, view }: SymmetryDeps, axisId: string): void {
  const state = editor.getState();
  state.setSelection([]);
  state.setTool('select');
  view.getState().setSymmetryView(state.activeTabId, { axisId, selected: true });
}

export function addAxis(deps: SymmetryDeps): void {
  const before = new Set(Object.keys(deps.editor.getState().project.symmetryAxes ?? {}));
  deps.editor.getState().addSymmetryAxis(translate('symmetry.axis'));
  const added = Object.keys(deps.editor.getState().project.symmetryAxes ?? {}).find((id) => !before.has(id));
  if (added) selectAxis(deps, added);
}

export function deleteAxis({ editor, view }: Pick<SymmetryDeps, 'editor' | 'view'>, axisId: string): void {
  const state = editor.getState();
  state.deleteSymmetryAxis(axisId);
  if (editor.getState().project.symmetryAxes?.[axisId]) return;
  const v = view.getState();
  v.setSymmetryView(state.activeTabId, { axisId: null, selected: false, enabled: false, joined: false, sector: undefined });
  v.setSymmetryAxisDraft(null);
  v.setSymmetryPreview(null);
}

/**
 * After the project's axes changed: a tab whose axis is gone points to the
 * first axis left, or has symmetry switched off when none is left.
 */
export function followAxes(view: ViewStore, tabId: string, project: Project): void {
  const symmetry = view.getState().symmetryByTab[tabId];
  if (!symmetry?.axisId || project.symmetryAxes?.[symmetry.axisId]) return;
  const first = projectAxes(project)[0];
  if (first) view.getState().setSymmetryView(tabId, { axisId: first.id });
  else view.getState().setSymmetryView(tabId, { axisId: null, selected: false, enabled: false, joined: false, sector: undefined });
}

/** The drawing axis of a tab: for copies, or for a connected shape with a region chosen. */
export function drawingAxis(project: Project, symmetry: SymmetryView | undefined): SymmetryAxis | null {
  const mode = symmetryDrawingMode(symmetry);
  if (mode === 'off') return null;
  if (mode === 'joined' && !Number.isInteger(symmetry?.sector)) return null;
  return tabAxis(project, symmetry);
}

/**
 * A tap on a region button: an inactive region becomes the drawing region
 * (unlocked), unless the region is locked or a canvas gesture runs, so a
 * stroke never changes its region halfway; the active region locks.
 */
export function tapRegion(view: ViewStore, tabId: string, sector: number): void {
  const state = view.getState();
  const symmetry = state.symmetryByTab[tabId];
  if (!symmetry?.joined) return;
  if (symmetry.sector === sector) {
    if (!symmetry.regionLocked) state.setSymmetryView(tabId, { regionLocked: true });
    return;
  }
  if (symmetry.regionLocked || state.canvasBusy) return;
  state.setSymmetryView(tabId, { sector, regionLocked: false });
}

/** Holding the active, locked region unlocks it; holding any other does nothing. */
export function holdRegion(view: ViewStore, tabId: string, sector: number): void {
  const state = view.getState();
  const symmetry = state.symmetryByTab[tabId];
  if (symmetry?.joined && symmetry.sector === sector && symmetry.regionLocked) state.setSymmetryView(tabId, { regionLocked: false });
}
