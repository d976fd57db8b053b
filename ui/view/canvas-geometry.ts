// Bounds the canvas derives from the project: per object (through core's
// path boxes), of the selection, and of the objects outside the hoop.
import type { Core } from '../engine/core';
import type { Box } from '../model/path';
import type { DesignObject, Project } from '../model/project';
import { outsideHoop } from './selection-frame';
import { unionBox } from './view-transform';

const boxCache = new WeakMap<readonly DesignObject[], ReadonlyMap<string, Box>>();

/** The bounds of every object with a non-empty path, by id, kept per object list. */
export function objectBoxes(core: Core, objects: readonly DesignObject[]): ReadonlyMap<string, Box> {
  const known = boxCache.get(objects);
  if (known) return known;
  const boxes = core.pathBoxes(objects.map((o) => o.path));
  const map = new Map<string, Box>();
  objects.forEach((o, i) => {
    const box = boxes[i];
    if (box) map.set(o.id, box);
  });
  boxCache.set(objects, map);
  return map;
}

export function boxOfIds(boxes: ReadonlyMap<string, Box>, ids: Iterable<string>): Box | null {
  let box: Box | null = null;
  for (const id of ids) box = unionBox(box, boxes.get(id) ?? null);
  return box;
}

/** The selected objects a frame scales or arrow keys move: unlocked, and present. */
export function selectedUnlockedIds(project: Project, selection: readonly string[]): string[] {
  const chosen = new Set(selection);
  return project.objects.filter((o) => chosen.has(o.id) && !o.locked).map((o) => o.id);
}

export function overHoopIds(project: Project, boxes: ReadonlyMap<string, Box>): string[] {
  const { widthMm, heightMm } = project.hoop;
  return project.objects.filter((o) => o.visible && outsideHoop(boxes.get(o.id) ?? null, widthMm, heightMm)).map((o) => o.id);
}
