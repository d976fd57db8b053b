// The palette, and objects imported with colours of their own.
import type { PaletteEntry } from '../../model/palette';
import type { Affine, DesignObject, Project } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { type Edit, commit, mapObjects, patchChangesNothing, without, withObjects } from './edit';

export function applyThreadPalette(
  e: Edit,
  palette: readonly PaletteEntry[],
  replacements: Readonly<Record<string, string>> = {},
): EditorChange {
  const next = e.env.core.replacePalette(e.state.project, palette, replacements);
  return next === e.state.project ? null : commit(e, next);
}

export function addColor(e: Edit, entry: PaletteEntry, objectIds: readonly string[] = []): EditorChange {
  const project = e.state.project;
  const isNew = !project.palette.some((p) => p.id === entry.id);
  const ids = new Set(objectIds);
  const objects = mapObjects(project, (o) => (ids.has(o.id) && o.colorId !== entry.id ? { ...o, colorId: entry.id } : o));
  if (!isNew && objects === project.objects) return null;
  const palette = isNew ? [...project.palette, structuredClone(entry)] : project.palette;
  return commit(e, { ...withObjects(project, objects), palette });
}

export function updateColor(e: Edit, id: string, patch: Partial<PaletteEntry>): EditorChange {
  const project = e.state.project;
  const at = project.palette.findIndex((p) => p.id === id);
  if (at < 0 || patchChangesNothing(project.palette[at]!, patch)) return null;
  const palette = project.palette.map((p, i) => (i === at ? { ...p, ...patch, id } : p));
  return commit(e, { ...project, palette });
}

export function removeColor(e: Edit, id: string): EditorChange {
  const project = e.state.project;
  const entry = project.palette.find((p) => p.id === id);
  if (!entry || entry.locked || project.palette.length < 2) return null;
  let next: Project;
  try {
    next = e.env.core.replacePalette(project, project.palette.filter((p) => p.id !== id));
  } catch {
    return null;
  }
  return next === project ? null : commit(e, next);
}

const QUARTER_TURNS: readonly Affine[] = [
  [1, 0, 0, 1, 0, 0],
  [0, 1, -1, 0, 0, 0], // (x, y) → (−y, x)
  [-1, 0, 0, -1, 0, 0],
  [0, -1, 1, 0, 0, 0], // (x, y) → (y, −x)
];

/** Objects of an import: colours matched by thread identity, one new group, turned with the view. */
export function importObjects(
  e: Edit,
  objects: readonly DesignObject[],
  colors: readonly PaletteEntry[],
  quarterTurns: number,
): EditorChange {
  if (objects.length === 0) return null;
  const core = e.env.core;
  const project = e.state.project;
  const palette = [...project.palette];
  const byIdentity = new Map(palette.map((p) => [core.colorIdentityKey(p), p.id]));
  const colorMap = new Map<string, string>();
  for (const color of colors) {
    const key = core.colorIdentityKey(color);
    let id = byIdentity.get(key);
    if (id === undefined) {
      id = palette.some((p) => p.id === color.id) ? e.env.newId() : color.id;
      palette.push({ ...without(color, 'locked'), id });
      byIdentity.set(key, id);
    }
    colorMap.set(color.id, id);
  }
  const groupId = e.env.newId();
  const turn = QUARTER_TURNS[((Math.round(quarterTurns) % 4) + 4) % 4]!;
  const added = objects.map((object) => {
    const copy: DesignObject = { ...structuredClone(object), colorId: colorMap.get(object.colorId) ?? object.colorId, groupId };
    return turn === QUARTER_TURNS[0] ? copy : core.transformObject(copy, turn);
  });
  return commit(e, { ...project, palette, objects: [...project.objects, ...added] }, added.map((o) => o.id));
}
