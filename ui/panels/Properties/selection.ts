// What the properties panel reads off the design for the current selection:
// the selected objects, their unlocked box, the stitch modes on offer, the
// active swatch and which colours may go. All of it is derived on every
// change; the panel stores none of it.
import type { Core } from '../../engine/core';
import { type Bounds, objectBounds } from '../../editor/edits/edit';
import type { PaletteEntry } from '../../model/palette';
import type { DesignObject, Project } from '../../model/project';
import type { StitchMode } from '../../model/stitch-params';

/** The stitch modes in the order the mode select lists them. */
export const MODE_LIST: readonly StitchMode[] = ['fill', 'satin', 'running', 'quilt', 'ith', 'applique', 'manual', 'none'];

/** A box this small or smaller has no size to type over. */
export const NO_SIZE_MM = 1e-9;

/** The selected objects in design (stitch) order. */
export function selectedObjects(project: Project, selection: readonly string[]): DesignObject[] {
  const chosen = new Set(selection);
  return project.objects.filter((o) => chosen.has(o.id));
}

/** The box of the selected objects that are not locked; null when all are locked or none has points. */
export function unlockedBounds(core: Pick<Core, 'pathBoxes'>, objects: readonly DesignObject[]): Bounds | null {
  const free = objects.filter((o) => !o.locked);
  return free.length === 0 ? null : objectBounds({ core }, free);
}

/** What a number field edits: a change of tab or selection cancels a running edit. */
export function editIdentity(tabId: string, objects: readonly DesignObject[]): string {
  return `${tabId}:${objects.map((o) => o.id).join(',')}`;
}

export const isMark = (o: DesignObject) => o.registration === true;
export const hasOriginalStitches = (o: DesignObject) => o.stitchSource !== undefined;

/** The one mode every object shares, or null for a mixed selection. */
export function commonMode(objects: readonly DesignObject[]): StitchMode | null {
  const first = objects[0]?.params.mode;
  return first !== undefined && objects.every((o) => o.params.mode === first) ? first : null;
}

// In-the-hoop projects are sewn along closed outlines, so every subpath must enclose an area.
function closesArea(object: DesignObject): boolean {
  const subpaths = object.path.subpaths;
  return subpaths.length > 0 && subpaths.every((s) => s.closed && s.anchors.length >= 3);
}

const hasIthRecord = (o: DesignObject) => o.params.mode === 'ith' || o.paramsByMode?.ith !== undefined;

/**
 * The modes the select offers for the objects. In-the-hoop needs closed
 * outlines and a project record the object already carries (now or
 * remembered): the in-the-hoop tools make those records.
 */
export function offeredModes(objects: readonly DesignObject[]): StitchMode[] {
  const ith = objects.every((o) => o.params.mode === 'ith') || (objects.every(closesArea) && objects.every(hasIthRecord));
  return MODE_LIST.filter((mode) => mode !== 'ith' || ith);
}

/** The palette entry a new object takes: the view's freehand colour while the palette holds it. */
export function nextObjectColor(palette: readonly PaletteEntry[], freehandColorId: string | null): string | null {
  if (freehandColorId !== null && palette.some((p) => p.id === freehandColorId)) return freehandColorId;
  return palette[0]?.id ?? null;
}

/** The swatch drawn as active: the colour all selected objects share, or the next object's colour without a selection. */
export function activeSwatch(palette: readonly PaletteEntry[], selected: readonly DesignObject[], freehandColorId: string | null): string | null {
  if (selected.length === 0) return nextObjectColor(palette, freehandColorId);
  const first = selected[0]!.colorId;
  return selected.every((o) => o.colorId === first) ? first : null;
}

/** The colours that may leave the palette: not the last one, not locked, used by no object (gradient partners included). */
export function removableColors(core: Pick<Core, 'usedColorIds'>, project: Project): Set<string> {
  const out = new Set<string>();
  if (project.palette.length < 2) return out;
  const used = new Set(core.usedColorIds(project));
  for (const entry of project.palette) if (!entry.locked && !used.has(entry.id)) out.add(entry.id);
  return out;
}

/** The last visible, stitched object of the selection in design order: the one a machine stop follows. */
export function stopTarget(objects: readonly DesignObject[]): DesignObject | null {
  for (let i = objects.length - 1; i >= 0; i--) {
    const o = objects[i]!;
    if (o.visible && o.params.mode !== 'none') return o;
  }
  return null;
}

export type TrimChoice = 'auto' | 'trim' | 'jump';

/** The trim choice shared by the objects, or null when they differ. */
export function commonTrim(objects: readonly DesignObject[]): TrimChoice | null {
  const of = (o: DesignObject): TrimChoice => o.trimAfter ?? 'auto';
  const first = objects[0] ? of(objects[0]) : 'auto';
  return objects.every((o) => of(o) === first) ? first : null;
}

/** The generator all objects belong to, when they belong to one of the given kinds. */
export function sharedGenerator(
  project: Project,
  objects: readonly DesignObject[],
  kinds: readonly string[],
): { id: string; spec: Readonly<Record<string, unknown>> } | null {
  const id = objects[0]?.genId;
  if (id === undefined || !objects.every((o) => o.genId === id)) return null;
  const spec = project.generators?.[id];
  return spec && kinds.includes(String(spec.kind)) ? { id, spec } : null;
}
