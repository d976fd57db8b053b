// Spreading the selection's units apart from their common centre.
import type { Project } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { spreadMoves, spreadUnits } from '../strips/spread-units';
import { type Edit, commit } from './edit';
import { type Upkeep, mapObjects } from './map-selection';

// Units hold their guides and path objects already; the commit moves an
// axis whose linked objects all moved together.
const SPREAD_UPKEEP: Upkeep = { texts: true, shapes: true, paths: 'radial', guides: false };

// A pattern copy is its source placed by its pose: a move of the copy moves the pose.
function withPosesMoved(project: Project, deltas: Readonly<Record<string, { x: number; y: number }>>): Project {
  let changed = false;
  const objects = project.objects.map((o) => {
    const move = deltas[o.id];
    if (!move || !o.patternPose) return o;
    changed = true;
    return { ...o, patternPose: { ...o.patternPose, x: o.patternPose.x + move.x, y: o.patternPose.y + move.y } };
  });
  return changed ? { ...project, objects } : project;
}

/** Moves every unit by (its centre − the common centre) × percent / 100; nothing when no unit moves. */
export function spreadObjects(e: Edit, percent: number): EditorChange {
  const source = spreadUnits(e.env, e.state.project, e.state.selection);
  const { deltas } = spreadMoves(e.env, source, percent);
  const moving = new Set(Object.keys(deltas));
  if (moving.size === 0) return null;
  let project: Project = e.state.project;
  for (const unit of source.units) {
    const move = deltas[unit.ids[0]!];
    if (!move) continue;
    const members = project.objects.filter((o) => unit.ids.includes(o.id));
    project = mapObjects(e, project, members, { kind: 'translate', dx: move.x, dy: move.y }, SPREAD_UPKEEP, moving) ?? project;
  }
  return commit(e, withPosesMoved(project, deltas));
}
