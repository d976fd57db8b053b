// Patterns made from objects: copies around a pivot, and a motif repeated
// along a path. Their layout is lettering's (lettering.ts); without it the
// objects stay as they are.
import type { Path, Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { GeneratorRecord } from '../lettering';
import type { EditorChange } from '../store/editor-state';
import { guidePolyline } from '../store/generators';
import { type Edit, boundsOf, byId, commit, isGlyph, without } from './edit';

// Below this a motif has no height to scale by.
const FLAT_MM = 0.000001;

function partOf(object: DesignObject): Record<string, unknown> {
  const params = object.params.mode === 'fill' ? without(object.params, 'guidePathId') : object.params;
  return { path: object.path, colorId: object.colorId, params };
}

/**
 * The project with `replaced` gone and `made` in the place of the first of
 * them; generators that lost objects let the rest go, and a generator left
 * with none goes too.
 */
function replaceObjects(project: Project, replaced: ReadonlySet<string>, made: readonly DesignObject[]): Project {
  const losing = new Set(project.objects.filter((o) => replaced.has(o.id) && o.genId).map((o) => o.genId!));
  const objects: DesignObject[] = [];
  let placed = false;
  for (const object of project.objects) {
    if (replaced.has(object.id)) {
      if (!placed) objects.push(...made);
      placed = true;
    } else {
      objects.push(object.genId && losing.has(object.genId) ? without(object, 'genId', 'patternPose') : object);
    }
  }
  if (!placed) objects.push(...made);
  const generators = { ...project.generators };
  for (const id of losing) delete generators[id];
  const kept = { ...project, objects };
  return Object.keys(generators).length > 0 ? { ...kept, generators } : without(kept, 'generators');
}

function withGenerator(project: Project, id: string, spec: GeneratorRecord): Project {
  return { ...project, generators: { ...project.generators, [id]: spec } };
}

export function createRadialPattern(e: Edit, ids: readonly string[], pivot: Point): EditorChange {
  const project = e.state.project;
  const listed = project.objects.filter((o) => ids.includes(o.id));
  if (listed.some(isGlyph) || !Number.isFinite(pivot.x) || !Number.isFinite(pivot.y)) return null;
  const parts = listed.filter((o) => !o.locked && !o.registration && boundsOf(e, [o]));
  const box = boundsOf(e, parts);
  if (parts.length === 0 || !box) return null;
  const height = box.maxY - box.minY;
  const baseSizeMm = height > FLAT_MM ? height : Math.max(box.maxX - box.minX, 0.5);
  const first = parts[0]!;
  const spec: GeneratorRecord = {
    kind: 'pattern',
    radial: { pivot: { x: pivot.x, y: pivot.y }, baseSizeMm },
    motif: { subpaths: parts.flatMap((o) => o.path.subpaths) },
    motifSizeMm: baseSizeMm,
    count: 6,
    rotate: true,
    rotateFill: true,
    cornerFill: false,
    parts: parts.map(partOf),
    colorId: first.colorId,
    params: first.params,
  };
  const id = e.env.newId();
  const made = e.env.lettering.patternGeneratorObjects(id, spec, [], null);
  if (!made || made.length === 0) return null;
  const next = withGenerator(replaceObjects(project, new Set(parts.map((o) => o.id)), made), id, spec);
  return commit(e, next, made.map((o) => o.id));
}

function lengthOf(e: Edit, path: DesignObject | undefined): number {
  const line = guidePolyline(e.env, path);
  if (!line) return 0;
  const points = line.closed ? [...line.points, line.points[0]!] : line.points;
  let length = 0;
  for (let i = 1; i < points.length; i++) length += Math.hypot(points[i]!.x - points[i - 1]!.x, points[i]!.y - points[i - 1]!.y);
  return length;
}

export function createPatternGenerator(e: Edit, motifIds: readonly string[], pathId: string, quarterTurns: number): EditorChange {
  const project = e.state.project;
  const motif = project.objects.filter((o) => motifIds.includes(o.id) && o.id !== pathId);
  const along = byId(project, pathId);
  if (!along || motif.length === 0 || motif.some(isGlyph)) return null;
  const box = boundsOf(e, motif);
  const height = box ? box.maxY - box.minY : 0;
  if (!box || height <= FLAT_MM) return null;
  // The motif at unit height about the origin.
  const s = 1 / height;
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  const unit = motif.map((o) => e.env.core.transformObject(o, [s, 0, 0, s, -cx * s, -cy * s]));
  const width = Math.max(1, (box.maxX - box.minX));
  const count = Math.min(100, Math.max(1, Math.round(lengthOf(e, along) / width)));
  const withShape = (o: DesignObject, i: number) => {
    const shape = motif[i]!.genId ? project.generators?.[motif[i]!.genId!] : undefined;
    return shape?.kind === 'shape' ? { ...partOf(o), shape: structuredClone(shape) } : partOf(o);
  };
  const parts = unit.map(withShape);
  const first = motif[0]!;
  const spec: GeneratorRecord = {
    kind: 'pattern',
    motif: { subpaths: unit.flatMap((o) => o.path.subpaths) } satisfies Path,
    motifSizeMm: height,
    count,
    rotate: true,
    pitchDeg: 90 * (((Math.round(quarterTurns) % 4) + 4) % 4),
    cornerFill: false,
    pathId,
    colorId: first.colorId,
    params: first.params,
    ...(parts.length > 1 || parts.some((p) => 'shape' in p) ? { parts } : {}),
  };
  const id = e.env.newId();
  const made = e.env.lettering.patternGeneratorObjects(id, spec, [], guidePolyline(e.env, along));
  if (!made || made.length === 0) return null;
  const next = withGenerator(replaceObjects(project, new Set(motif.map((o) => o.id)), []), id, spec);
  return commit(e, { ...next, objects: [...next.objects, ...made] }, made.map((o) => o.id));
}
