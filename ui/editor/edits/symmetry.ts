// Symmetry axes and links: the registry's edits are core's.
import type { Path } from '../../model/path';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { EditorChange } from '../store/editor-state';
import { type Edit, afterRemoval, commit, registryEdit } from './edit';

export function addSymmetryAxis(e: Edit, name: string): EditorChange {
  const project = e.state.project;
  if (project.symmetryAxes && Object.keys(project.symmetryAxes).length > 0) return { symmetryError: 'symmetry.singleAxis' };
  const axis: SymmetryAxis = { id: e.env.newId(), name, center: { x: 0, y: 0 }, angleDeg: 90, count: 1, visible: true, locked: false };
  return commit(e, { ...project, symmetryAxes: { ...project.symmetryAxes, [axis.id]: axis } }, []);
}

export function editSymmetryAxis(e: Edit, axisId: string, changes: Partial<Omit<SymmetryAxis, 'id'>>): EditorChange {
  return registryEdit(e, (p) => e.env.core.editSymmetryAxis(p, axisId, changes));
}

export function deleteSymmetryAxis(e: Edit, axisId: string): EditorChange {
  const axis = e.state.project.symmetryAxes?.[axisId] as SymmetryAxis | undefined;
  if (!axis || axis.locked) return null;
  return registryEdit(e, (p) => e.env.core.deleteSymmetryAxis(p, axisId));
}

export function linkSymmetry(e: Edit, axisId: string, ids: readonly string[]): EditorChange {
  return registryEdit(e, (p) => e.env.core.linkSymmetry(p, axisId, ids));
}

export function unlinkSymmetry(e: Edit, linkIds: readonly string[]): EditorChange {
  return registryEdit(e, (p) => e.env.core.unlinkSymmetry(p, linkIds));
}

/** The selected variants stay as plain objects; what depended on the dropped ones lets go of them. */
export function retainSymmetrySelection(e: Edit, ids: readonly string[] = e.state.selection): EditorChange {
  return registryEdit(e, (p) => {
    const kept = e.env.core.retainSymmetrySelection(p, ids);
    if (kept === p) return p;
    const present = new Set(kept.objects.map((o) => o.id));
    return afterRemoval(kept, new Set(p.objects.filter((o) => !present.has(o.id)).map((o) => o.id)));
  });
}

export function editJoinedSource(e: Edit, linkId: string, path: Path): EditorChange {
  return registryEdit(e, (p) => e.env.core.editJoinedSource(p, linkId, path));
}
