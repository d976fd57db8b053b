// The properties panel's changes of the design, each one commit through the
// editor store: the stitch mode (remembering the parameters of the mode
// left), the params of the mode sections, the size, place and turn of the
// selection, and the object fields the stitch-mode section sets.
import type { Core } from '../../engine/core';
import type { Bounds } from '../../editor/edits/edit';
import type { EditorStore } from '../../editor/store/editor-store';
import type { PaletteEntry } from '../../model/palette';
import type { DesignObject, Project } from '../../model/project';
import type { IthKind, IthParams, StitchMode, StitchParams } from '../../model/stitch-params';
import type { AppSettings } from '../../model/settings/defaults';
import { NO_SIZE_MM, type TrimChoice } from './selection';

/** A change of some params keys: undefined removes a key. */
export type ParamsChange = Readonly<Record<string, unknown>>;

/** The params with the change merged in; the very record when nothing changes. */
export function mergeParams<T extends StitchParams>(params: T, change: ParamsChange): T {
  const out: Record<string, unknown> = { ...params };
  let changed = false;
  for (const [key, value] of Object.entries(change)) {
    if (value === undefined) {
      if (key in out) {
        delete out[key];
        changed = true;
      }
    } else if (out[key] !== value) {
      out[key] = value;
      changed = true;
    }
  }
  return changed ? (out as T) : params;
}

/** Replaces the params of the listed objects with their params merged with the change: one commit. */
/** The objects' params with the change merged in, for those it changes. */
export function changedParams(objects: readonly DesignObject[], change: ParamsChange | ((o: DesignObject) => ParamsChange)): { id: string; params: StitchParams }[] {
  const list = objects.map((o) => ({ id: o.id, params: mergeParams(o.params, typeof change === 'function' ? change(o) : change) }));
  return list.filter((item, i) => item.params !== objects[i]!.params);
}

export function applyParams(editor: EditorStore, objects: readonly DesignObject[], change: ParamsChange | ((o: DesignObject) => ParamsChange)): void {
  editor.getState().updateParamsMany(changedParams(objects, change));
}

type ModeSettings = Pick<AppSettings, 'fill' | 'satin' | 'quilt' | 'running' | 'applique' | 'ith'>;

/**
 * A new object's params of a mode, from the settings as they are now; an
 * in-the-hoop record is its path's turned item with the settings' seam
 * values laid over it.
 */
export function freshParams(
  core: Pick<Core, 'validateStitchParams' | 'defaultStitchParams' | 'clampSatinWidth' | 'defaultIthParams'>,
  settings: ModeSettings,
  mode: StitchMode,
  object: DesignObject,
  palette: readonly PaletteEntry[],
): StitchParams | null {
  const from = (raw: Record<string, unknown>) => core.validateStitchParams({ ...raw, mode }, 'object 1');
  switch (mode) {
    case 'fill':
    case 'quilt':
    case 'running':
      return from({ ...core.defaultStitchParams(mode), ...settings[mode] });
    case 'satin': {
      const { autoDensity: _dropped, ...satin } = { ...core.defaultStitchParams('satin'), ...settings.satin } as Record<string, unknown>;
      const width = typeof satin.widthMm === 'number' ? satin.widthMm : 2.5;
      return from({ ...satin, widthMm: core.clampSatinWidth(width) });
    }
    case 'applique': {
      const hex = palette.find((p) => p.id === object.colorId)?.hex;
      return from({ ...core.defaultStitchParams('applique'), ...settings.applique, ...(hex ? { fabricHex: hex } : {}) });
    }
    case 'ith':
      return { ...core.defaultIthParams(object.path), ...settings.ith } as StitchParams;
    case 'manual':
      return { mode: 'manual' };
    case 'none':
      return { mode: 'none' };
  }
}

/** The object in mode `mode`: its params kept under the mode it leaves, the remembered ones (or fresh) taken up. */
export function inMode(object: DesignObject, mode: StitchMode, fresh: () => StitchParams | null): DesignObject {
  if (object.params.mode === mode) return object;
  const byMode: Partial<Record<StitchMode, StitchParams>> = { ...object.paramsByMode, [object.params.mode]: object.params };
  const params = byMode[mode] ?? fresh();
  if (!params) return object;
  delete byMode[mode];
  const { paramsByMode: _old, ...rest } = object;
  return Object.keys(byMode).length > 0 ? { ...rest, params, paramsByMode: byMode } : { ...rest, params };
}

/**
 * The stitch-mode choice: only objects in another mode change, in one commit.
 * `taken` sees each object's params as the mode takes them up (remembered or
 * fresh).
 */
export function chooseMode(
  editor: EditorStore,
  objects: readonly DesignObject[],
  mode: StitchMode,
  fresh: (o: DesignObject) => StitchParams | null,
  taken: (o: DesignObject, params: StitchParams) => StitchParams = (_, params) => params,
): void {
  const targets = new Set(objects.filter((o) => o.params.mode !== mode && !o.stitchSource).map((o) => o.id));
  if (targets.size === 0) return;
  const state = editor.getState();
  const take = (o: DesignObject) => {
    const moved = inMode(o, mode, () => fresh(o));
    const params = moved === o ? o.params : taken(o, moved.params);
    return params === moved.params ? moved : { ...moved, params };
  };
  const next = replaceObjects(state.project, (o) => (targets.has(o.id) ? take(o) : o));
  state.commit(next, state.selection);
}

/**
 * The change that makes an in-the-hoop object a project of another kind:
 * the kind's own layers, steps, openings and envelope for the object's
 * path, keeping the seam values, parts and attachments the user set.
 */
export function ithKindChange(core: Pick<Core, 'defaultIthParams'>, object: DesignObject, kind: IthKind): ParamsChange {
  const own = object.params as IthParams;
  const fresh = core.defaultIthParams(object.path, kind);
  return {
    ...fresh,
    envelope: fresh.envelope,
    zip: fresh.zip,
    stitchLenMm: own.stitchLenMm,
    passes: own.passes,
    frontSeamOffsetMm: own.frontSeamOffsetMm,
    allowanceMm: own.allowanceMm,
    preparedPartIds: own.preparedPartIds,
    attachments: own.attachments,
  };
}

/** The project with `change` applied to its objects; the very project when none changed. */
function replaceObjects(project: Project, change: (o: DesignObject) => DesignObject): Project {
  let changed = false;
  const objects = project.objects.map((o) => {
    const next = change(o);
    if (next !== o) changed = true;
    return next;
  });
  return changed ? { ...project, objects } : project;
}

function withoutKey<T extends object>(object: T, key: string): T {
  if (!(key in object)) return object;
  const out = { ...object } as Record<string, unknown>;
  delete out[key];
  return out as T;
}

/** A machine stop after the object, or none. */
export function setStopAfter(editor: EditorStore, id: string, on: boolean): void {
  const state = editor.getState();
  const next = replaceObjects(state.project, (o) => {
    if (o.id !== id || (o.stopAfter === true) === on) return o;
    return on ? { ...o, stopAfter: true } : withoutKey(o, 'stopAfter');
  });
  if (next !== state.project) state.commit(next, state.selection);
}

/** What follows each object: "auto" is the field's absence. */
export function setTrimAfter(editor: EditorStore, objects: readonly DesignObject[], choice: TrimChoice): void {
  const ids = new Set(objects.map((o) => o.id));
  const state = editor.getState();
  const next = replaceObjects(state.project, (o) => {
    if (!ids.has(o.id) || (o.trimAfter ?? 'auto') === choice) return o;
    return choice === 'auto' ? withoutKey(o, 'trimAfter') : { ...o, trimAfter: choice };
  });
  if (next !== state.project) state.commit(next, state.selection);
}

export type AspectLock = 'locked' | 'free';
export type Side = 'width' | 'height';

const centreOf = (box: Bounds) => ({ x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 });

/** The scale that gives the box `size` on one side, about its centre; null when the box has no size there. */
export function sizeScale(box: Bounds, side: Side, size: number, aspect: AspectLock): { sx: number; sy: number; pivot: { x: number; y: number } } | null {
  const current = side === 'width' ? box.maxX - box.minX : box.maxY - box.minY;
  if (!(current > NO_SIZE_MM) || !Number.isFinite(size)) return null;
  const factor = size / current;
  const other = aspect === 'locked' ? factor : 1;
  return side === 'width' ? { sx: factor, sy: other, pivot: centreOf(box) } : { sx: other, sy: factor, pivot: centreOf(box) };
}

export function resize(editor: EditorStore, box: Bounds | null, side: Side, size: number, aspect: AspectLock): void {
  const scale = box && sizeScale(box, side, size, aspect);
  if (scale) editor.getState().scaleSelection(scale.sx, scale.sy, scale.pivot);
}

/** Moves the box's left (x) or top (y) edge to `to`. */
export function moveEdge(editor: EditorStore, box: Bounds | null, axis: 'x' | 'y', to: number): void {
  if (!box) return;
  const by = to - (axis === 'x' ? box.minX : box.minY);
  if (by === 0 || !Number.isFinite(by)) return;
  editor.getState().translateSelection(axis === 'x' ? by : 0, axis === 'y' ? by : 0);
}

/** Turns the selection by `degrees` about the box's centre. */
export function turn(editor: EditorStore, box: Bounds | null, degrees: number): void {
  if (!box || degrees === 0 || !Number.isFinite(degrees)) return;
  editor.getState().rotateSelection(degrees, centreOf(box));
}
