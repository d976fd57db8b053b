// Adding objects: plain, as the sources of a new copy link on an axis, or
// into an existing copy link as one of its variants.
import { SymmetryError, type SymmetryAxis, type SymmetryLink } from '../../engine/operations/files';
import type { DesignObject, Project } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { type Edit, commit, registryEdit } from './edit';

/** `addObjects` onto `base`, the tab's project with what the caller added beside the objects. */
export function addObjectsTo(
  e: Edit,
  base: Project,
  objects: readonly DesignObject[],
  symmetryId?: string,
  variant = 0,
): EditorChange {
  if (objects.length === 0) return null;
  const added = objects.map((o) => structuredClone(o));
  const ids = added.map((o) => o.id);
  const link = symmetryId === undefined ? undefined : copyLinkOf(base, symmetryId);
  if (link) return registryEdit(e, () => joinCopyLink(e, base, link, added, variant), ids);
  const project: Project = { ...base, objects: [...base.objects, ...added] };
  if (symmetryId !== undefined && base.symmetryAxes?.[symmetryId]) {
    return registryEdit(e, () => e.env.core.linkSymmetry(project, symmetryId, ids), ids);
  }
  return commit(e, project, ids);
}

/**
 * The objects added as the sources of new joined links on the axis: each is
 * mirrored into every region from `sector` and joined where the copies meet.
 */
export function addJoinedObjectsTo(e: Edit, base: Project, objects: readonly DesignObject[], axisId: string, sector: number): EditorChange {
  if (objects.length === 0) return null;
  const added = objects.map((o) => structuredClone(o));
  const ids = added.map((o) => o.id);
  const project: Project = { ...base, objects: [...base.objects, ...added] };
  return registryEdit(e, () => e.env.core.createJoinedSymmetry(project, axisId, ids, sector), ids);
}

/** The copy link of that id; joined links take no added sources. */
export function copyLinkOf(project: Project, id: string): SymmetryLink | undefined {
  const link = project.symmetryLinks?.[id] as SymmetryLink | undefined;
  return link && !link.joined && project.symmetryAxes?.[link.axisId] ? link : undefined;
}

/** The variant that undoes `variant`: rotations turn back, mirrors undo themselves. */
export function inverseVariant(variant: number, count: number): number {
  return variant > 0 && variant < count ? count - variant : variant;
}

function joinCopyLink(e: Edit, project: Project, link: SymmetryLink, added: readonly DesignObject[], variant: number): Project {
  const axis = project.symmetryAxes![link.axisId] as SymmetryAxis;
  if (!Number.isInteger(variant) || variant < 0 || variant >= 2 * axis.count) throw new SymmetryError('symmetry.unsupported');
  const back = e.env.core.symmetryTransforms(axis)[inverseVariant(variant, axis.count)]!;
  const sources = variant === 0 ? added : added.map((o) => e.env.core.transformObject(o, back));
  const joined: SymmetryLink = { ...link, sourceIds: [...link.sourceIds, ...sources.map((o) => o.id)] };
  const next: Project = {
    ...project,
    objects: [...project.objects, ...sources],
    symmetryLinks: { ...project.symmetryLinks, [link.id]: joined },
  };
  return e.env.core.regenerateCopyLink(next, joined);
}
