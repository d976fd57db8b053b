// Selection actions: no commit, no undo step.
import type { Project } from '../../model/project';
import type { EditorChange, EditorFields } from './editor-state';

export function setSelection(state: EditorFields, ids: readonly string[]): EditorChange {
  const present = new Set(state.project.objects.map((o) => o.id));
  return { selection: [...new Set(ids.filter((id) => present.has(id)))], imageSelected: false };
}

export function selectAll(state: EditorFields): EditorChange {
  return { selection: state.project.objects.map((o) => o.id), imageSelected: false };
}

export function invertSelection(state: EditorFields): EditorChange {
  const selected = new Set(state.selection);
  return { selection: state.project.objects.filter((o) => !selected.has(o.id)).map((o) => o.id), imageSelected: false };
}

export function selectSameColor(state: EditorFields): EditorChange {
  if (state.selection.length === 0) return null;
  const selected = new Set(state.selection);
  const colors = new Set(state.project.objects.filter((o) => selected.has(o.id)).map((o) => o.colorId));
  return { selection: state.project.objects.filter((o) => colors.has(o.colorId)).map((o) => o.id), imageSelected: false };
}

export function selectImage(state: EditorFields): EditorChange {
  return state.project.image ? { imageSelected: true, selection: [] } : null;
}

/** Ids of `ids` that name objects of the project, in stitch order. */
export function inStitchOrder(project: Project, ids: Iterable<string>): string[] {
  const wanted = new Set(ids);
  return project.objects.filter((o) => wanted.has(o.id)).map((o) => o.id);
}
