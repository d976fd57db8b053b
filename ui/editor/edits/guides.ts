// Start points and their locks, appliqué cover gaps and fill guides.
import type { DesignObject } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { guidePolyline } from '../store/generators';
import { type Edit, byId, commit, mapObjects, without, withObjects } from './edit';

function changeObjects(e: Edit, change: (o: DesignObject) => DesignObject, selection?: readonly string[]): EditorChange {
  const objects = mapObjects(e.state.project, change);
  return objects === e.state.project.objects ? null : commit(e, withObjects(e.state.project, objects), selection);
}

/** Every selected unlocked object stitched the other way round, its start locked. */
export function reverseSelection(e: Edit): EditorChange {
  const project = e.state.project;
  const selected = new Set(e.state.selection);
  let generators = project.generators;
  const objects = mapObjects(project, (o) => {
    if (!selected.has(o.id) || o.locked) return o;
    const reversed = e.env.core.reverseObject(o);
    const spec = o.genId ? generators?.[o.genId] : undefined;
    if (spec?.kind === 'shape') generators = { ...generators, [o.genId!]: e.env.core.reversedShapeSpec(spec, reversed) };
    return reversed;
  });
  if (objects === project.objects) return null;
  return commit(e, { ...withObjects(project, objects), ...(generators ? { generators } : {}) });
}

/** The object stitched from that anchor, its start locked; a subpath or anchor that is not there changes nothing. */
export function setObjectPathStart(e: Edit, id: string, subpath: number, anchor: number): EditorChange {
  const project = e.state.project;
  const object = byId(project, id);
  const count = object?.path.subpaths[subpath]?.anchors.length ?? 0;
  if (!object || !Number.isInteger(anchor) || anchor < 0 || anchor >= count) return null;
  const started = e.env.core.startObjectAt(object, subpath, anchor);
  const spec = object.genId ? project.generators?.[object.genId] : undefined;
  const generators =
    spec?.kind === 'shape' ? { ...project.generators, [object.genId!]: e.env.core.startedShapeSpec(spec, started, subpath) } : project.generators;
  const objects = mapObjects(project, (o) => (o === object ? started : o));
  return commit(e, { ...withObjects(project, objects), ...(generators ? { generators } : {}) });
}

export function releaseStartLock(e: Edit): EditorChange {
  const selected = new Set(e.state.selection);
  return changeObjects(e, (o) => (selected.has(o.id) && o.startLocked ? without(o, 'startLocked') : o));
}

export function setCoverGaps(e: Edit, id: string, gaps: readonly unknown[]): EditorChange {
  return changeObjects(e, (o) =>
    o.id === id && o.params.mode === 'applique' ? { ...o, params: { ...o.params, coverGaps: structuredClone(gaps) } as typeof o.params } : o,
  );
}

export function bindFillGuide(e: Edit, fillId: string, guideId: string): EditorChange {
  const fill = byId(e.state.project, fillId);
  if (fillId === guideId || !fill || fill.params.mode !== 'fill') return null;
  const guide = guidePolyline(e.env, byId(e.state.project, guideId));
  if (!guide) return null;
  const params = { ...without(fill.params, 'guideDerived'), guidePathId: guideId, guideCurve: guide.points };
  return changeObjects(e, (o) => (o === fill ? { ...o, params } : o));
}

export function unbindFillGuide(e: Edit, id: string): EditorChange {
  return changeObjects(e, (o) =>
    o.id === id && o.params.mode === 'fill' ? { ...o, params: without(o.params, 'guidePathId', 'guideCurve', 'guideDerived') } : o,
  );
}

/** Adds a guide object drawn for the fill and binds it as a derived guide. */
export function addFillGuideCurve(e: Edit, fillId: string, guide: DesignObject): EditorChange {
  const fill = byId(e.state.project, fillId);
  if (!fill || fill.params.mode !== 'fill') return null;
  const added: DesignObject = { ...structuredClone(guide), locked: false };
  const withGuide = { ...e.state.project, objects: [...e.state.project.objects, added] };
  const line = guidePolyline(e.env, added);
  if (!line) return null;
  const params = { ...fill.params, guidePathId: added.id, guideCurve: line.points, guideDerived: true as const };
  return commit(e, withObjects(withGuide, withGuide.objects.map((o) => (o === fill ? { ...o, params } : o))), [fillId]);
}
