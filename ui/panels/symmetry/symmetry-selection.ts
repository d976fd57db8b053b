// What the symmetry panel offers for the selected objects: the links they
// already belong to, or whether the registry would link them to the axis
// and how many of the would-be counterparts overlap their sources.
import type { Core } from '../../engine/core';
import { type SymmetryAxis, SymmetryError } from '../../engine/operations/files';
import type { Box } from '../../model/path';
import type { Project } from '../../model/project';

export type SelectionSymmetry =
  | { readonly kind: 'none' }
  | { readonly kind: 'linked'; readonly linkIds: readonly string[]; readonly axisIds: readonly string[] }
  | { readonly kind: 'linkable'; readonly overlaps: number }
  | { readonly kind: 'refused'; readonly key: string };

const overlap = (a: Box, b: Box) => a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;

export function selectionSymmetry(core: Core, project: Project, selection: readonly string[], axis: SymmetryAxis | null): SelectionSymmetry {
  if (selection.length === 0) return { kind: 'none' };
  const chosen = new Set(selection);
  const selected = project.objects.filter((o) => chosen.has(o.id));
  const links = (project.symmetryLinks ?? {}) as Readonly<Record<string, { axisId: string }>>;
  const linkIds = [...new Set(selected.flatMap((o) => (o.symmetry && links[o.symmetry.linkId] ? [o.symmetry.linkId] : [])))];
  if (linkIds.length > 0) {
    return { kind: 'linked', linkIds, axisIds: [...new Set(linkIds.map((id) => links[id]!.axisId))] };
  }
  if (!axis) return { kind: 'none' };
  let linked: Project;
  try {
    linked = core.linkSymmetry(project, axis.id, selection);
  } catch (error) {
    if (error instanceof SymmetryError) return { kind: 'refused', key: error.message };
    return { kind: 'refused', key: 'symmetry.unsupported' };
  }
  const sources = new Set(linked.objects.filter((o) => o.symmetry && o.symmetry.variant === 0 && chosen.has(o.symmetry.sourceId)).map((o) => o.id));
  const counterparts = linked.objects.filter((o) => o.symmetry && o.symmetry.variant !== 0 && sources.has(o.symmetry.sourceId));
  const sourceObjects = linked.objects.filter((o) => sources.has(o.id));
  const sourceBoxes = core.pathBoxes(sourceObjects.map((o) => o.path)).filter((b): b is Box => !!b);
  const copyBoxes = core.pathBoxes(counterparts.map((o) => o.path));
  const overlaps = copyBoxes.filter((b) => b && sourceBoxes.some((s) => overlap(b, s))).length;
  return { kind: 'linkable', overlaps };
}

/** Every object on the axes of the given links. */
export function membersOnAxes(project: Project, axisIds: readonly string[]): string[] {
  const links = (project.symmetryLinks ?? {}) as Readonly<Record<string, { axisId: string }>>;
  const axes = new Set(axisIds);
  return project.objects.filter((o) => o.symmetry && axes.has(links[o.symmetry.linkId]?.axisId ?? '')).map((o) => o.id);
}
