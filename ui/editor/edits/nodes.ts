// Joining two open ends: of one line, it closes; of two lines, they become
// one. The anchors' geometry is core's (joinPathEnds).
import type { DesignObject, Project } from '../../model/project';
import { refreshPaths } from '../store/generators';
import type { EditorChange } from '../store/editor-state';
import { type Edit, afterRemoval, commit, releaseDerivedGuides, without, withObjects } from './edit';

const JOINABLE_MODES = new Set(['running', 'satin', 'manual', 'none']);

/** A node reference "<object id>:<subpath>:<anchor>", read from the right so that ids may hold colons. */
export function parseNodeRef(text: string): { id: string; sub: number; idx: number } | null {
  const last = text.lastIndexOf(':');
  const middle = last > 0 ? text.lastIndexOf(':', last - 1) : -1;
  if (middle <= 0) return null;
  const sub = Number(text.slice(middle + 1, last));
  const idx = Number(text.slice(last + 1));
  if (!Number.isInteger(sub) || !Number.isInteger(idx) || sub < 0 || idx < 0) return null;
  return { id: text.slice(0, middle), sub, idx };
}

function joinable(object: DesignObject | undefined, selection: ReadonlySet<string>): object is DesignObject {
  return (
    !!object &&
    selection.has(object.id) &&
    object.visible &&
    !object.locked &&
    !object.registration &&
    !object.bastingFrame &&
    JOINABLE_MODES.has(object.params.mode)
  );
}

/** After a path edit that may have removed an object: references let go, guides and path generators follow. */
export function afterLineEdit(e: Edit, project: Project, edited: ReadonlySet<string>, removed: ReadonlySet<string>): Project {
  return refreshPaths(e.env, releaseDerivedGuides(afterRemoval(project, removed), edited), edited);
}

type Join = { readonly objectA: DesignObject; readonly objectB: DesignObject; readonly path: DesignObject['path'] };

/** The joined path of two node references, the refusal for symmetry members, or null when they cannot be joined. */
function joinFor(e: Edit, first: string, second: string): Join | { readonly symmetry: true } | null {
  const a = parseNodeRef(first);
  const b = parseNodeRef(second);
  if (!a || !b) return null;
  const { project } = e.state;
  const objectA = project.objects.find((o) => o.id === a.id);
  const objectB = project.objects.find((o) => o.id === b.id);
  if (objectA?.symmetry || objectB?.symmetry) return { symmetry: true };
  const selection = new Set(e.state.selection);
  if (!joinable(objectA, selection) || !joinable(objectB, selection)) return null;
  const joined = e.env.core.joinPathEnds(objectA.path, a, objectA === objectB ? null : objectB.path, b);
  return joined && { objectA, objectB, path: joined.path };
}

/** Whether `connectNodes` would join the pair now; asks core, changes nothing. */
export function canConnectNodes(e: Edit, first: string, second: string): boolean {
  const join = joinFor(e, first, second);
  return !!join && !('symmetry' in join);
}

export function connectNodes(e: Edit, first: string, second: string): EditorChange {
  const join = joinFor(e, first, second);
  if (!join) return null;
  if ('symmetry' in join) return { symmetryError: 'symmetry.dissolveFirst' };
  const { objectA, objectB, path } = join;
  const { project } = e.state;
  const same = objectA === objectB;
  const kept: DesignObject = { ...without(objectA, 'genId', 'patternPose'), path };
  const objects = project.objects.flatMap((o) => (o === objectA ? [kept] : !same && o === objectB ? [] : [o]));
  const removed = new Set(same ? [] : [objectB.id]);
  return commit(e, afterLineEdit(e, withObjects(project, objects), new Set([kept.id]), removed), [kept.id]);
}
