// Undo and redo restore whole project snapshots; they never commit.
import type { Project } from '../../model/project';
import { type EditorChange, type EditorFields, pushPast } from './editor-state';

function surviving(selection: readonly string[], project: Project): readonly string[] {
  const present = new Set(project.objects.map((o) => o.id));
  return selection.every((id) => present.has(id)) ? selection : selection.filter((id) => present.has(id));
}

export function undo(state: EditorFields): EditorChange {
  const project = state.past[state.past.length - 1];
  if (!project) return null;
  return {
    project,
    past: state.past.slice(0, -1),
    future: [...state.future, state.project],
    selection: surviving(state.selection, project),
  };
}

export function redo(state: EditorFields): EditorChange {
  const project = state.future[state.future.length - 1];
  if (!project) return null;
  return {
    project,
    future: state.future.slice(0, -1),
    past: pushPast(state.past, state.project),
    selection: surviving(state.selection, project),
  };
}
