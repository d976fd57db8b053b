// One geometric edit of chosen objects with every structure that rides on
// their geometry: core maps the objects (paths, guide curves and angle
// lines, row and quilt angles, placements) and the points carried along;
// this file keeps the generators and guides that depend on them in step.
//
//   const next = mapObjects(e, project, targets, { kind: 'rotate', degrees: 90, pivot }, FULL_UPKEEP);
//   if (next) return commit(e, next);
import type { EditMap, MappedForEdit } from '../../engine/operations/model';
import type { Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { GeneratorRecord } from '../lettering';
import { refreshGuideCurves, regenerateGenerator } from '../store/generators';
import { type Edit, without } from './edit';

/** Which of the structures around the objects follow the edit. */
export interface Upkeep {
  /** Outline texts not on a path, all of whose objects are mapped. */
  readonly texts: boolean;
  /** Shape generators all of whose objects are mapped. */
  readonly shapes: boolean;
  /** "all": path objects of generators and radial patterns; "radial": radial patterns only. */
  readonly paths: 'all' | 'radial' | 'none';
  /** Guide objects of mapped fills move with them, and fills follow their mapped guides. */
  readonly guides: boolean;
}

export const FULL_UPKEEP: Upkeep = { texts: true, shapes: true, paths: 'all', guides: true };
export const NO_UPKEEP: Upkeep = { texts: false, shapes: false, paths: 'none', guides: false };

// Scales closer than this are uniform.
const UNIFORM = 0.000001;

type Generators = Readonly<Record<string, GeneratorRecord>>;

function generatorsOf(project: Project): Generators {
  return (project.generators ?? {}) as Generators;
}

function membersOf(project: Project, id: string): DesignObject[] {
  return project.objects.filter((o) => o.genId === id);
}

const pathIdOf = (spec: GeneratorRecord) => (typeof spec.pathId === 'string' && spec.pathId ? spec.pathId : null);
const isRadial = (spec: GeneratorRecord) => spec.kind === 'pattern' && !!spec.radial;

/** What the edit does to generators, decided before anything is mapped. */
interface Plan {
  readonly mapped: Set<string>;
  readonly regenerate: Set<string>;
  readonly dissolve: Set<string>;
  readonly radial: string[];
  readonly texts: string[];
  readonly shapes: string[];
}

function planUpkeep(project: Project, targets: ReadonlySet<string>, upkeep: Upkeep, moving: ReadonlySet<string>): Plan {
  const plan: Plan = { mapped: new Set(targets), regenerate: new Set(), dissolve: new Set(), radial: [], texts: [], shapes: [] };
  const byId = new Map(project.objects.map((o) => [o.id, o]));
  for (const [id, spec] of Object.entries(generatorsOf(project))) {
    const members = membersOf(project, id);
    const all = members.length > 0 && members.every((o) => targets.has(o.id));
    const some = members.some((o) => targets.has(o.id));
    const pathId = pathIdOf(spec);
    if (upkeep.texts && spec.kind === 'text' && !pathId && all) plan.texts.push(id);
    if (upkeep.shapes && spec.kind === 'shape' && all) plan.shapes.push(id);
    if (upkeep.paths !== 'none' && isRadial(spec) && some) plan.radial.push(id);
    if (upkeep.paths !== 'all' || !pathId) continue;
    const along = byId.get(pathId);
    if (targets.has(pathId)) plan.regenerate.add(id);
    else if (all && along && !along.locked) {
      plan.mapped.add(pathId);
      plan.regenerate.add(id);
    }
  }
  if (upkeep.guides) {
    for (const object of project.objects) {
      const guide = object.params.mode === 'fill' ? object.params.guidePathId : undefined;
      if (!guide || !targets.has(object.id) || moving.has(guide) || byId.get(guide)?.locked) continue;
      plan.mapped.add(guide);
    }
  }
  return plan;
}

function withGenerator(generators: Record<string, GeneratorRecord>, id: string, spec: GeneratorRecord | null): void {
  if (spec) generators[id] = spec;
  else delete generators[id];
}

// An outline text follows a move, a turn and a uniform scale; anything else leaves plain letters.
function textAfter(spec: GeneratorRecord, map: EditMap, origin: Point | undefined): GeneratorRecord | null {
  const moved = origin ? { origin } : {};
  switch (map.kind) {
    case 'translate':
      return { ...spec, ...moved };
    case 'rotate':
      return { ...spec, ...moved, rotationDeg: ((((Number(spec.rotationDeg) || 0) + map.degrees) % 360) + 360) % 360 };
    case 'scale':
      if (Math.abs(map.sx - map.sy) > UNIFORM || map.sx <= 0) return null;
      return { ...spec, ...moved, heightMm: (Number(spec.heightMm) || 0) * map.sx };
    case 'mirror':
      return null;
  }
}

/** A radial pattern made again from its mapped first copies, or null when the map is no similarity. */
function radialAfter(
  spec: GeneratorRecord,
  members: readonly DesignObject[],
  mapped: ReadonlyMap<string, DesignObject>,
  pivot: Point,
  similarity: MappedForEdit['similarity'],
): GeneratorRecord | null {
  if (!similarity || !members.every((o) => mapped.has(o.id))) return null;
  const partCount = Array.isArray(spec.parts) && spec.parts.length > 0 ? spec.parts.length : 1;
  const parts = members.slice(0, partCount).map((o) => mapped.get(o.id)!);
  const radial = spec.radial as Readonly<Record<string, unknown>>;
  const direction = typeof radial.direction === 'number' ? radial.direction : 1;
  return {
    ...spec,
    motif: { subpaths: parts.flatMap((o) => o.path.subpaths) },
    params: parts[0]!.params,
    motifSizeMm: (Number(spec.motifSizeMm) || 0) * similarity.scale,
    radial: {
      ...radial,
      pivot,
      baseSizeMm: (Number(radial.baseSizeMm) || 0) * similarity.scale,
      ...(similarity.reflects ? { direction: -direction } : {}),
    },
    ...(Array.isArray(spec.parts)
      ? { parts: parts.map((o) => ({ path: o.path, colorId: o.colorId, params: o.params })) }
      : {}),
  };
}

/**
 * The project with `targets` mapped and the structures around them kept
 * true, or null when no object qualifies. Generators the edit cannot carry
 * are dissolved: their objects stay as plain objects. `moving` names every
 * object the whole edit moves (the targets unless the edit moves several
 * sets apart): a guide among them does not follow its fill.
 */
export function mapObjects(
  e: Edit,
  project: Project,
  targets: readonly DesignObject[],
  map: EditMap,
  upkeep: Upkeep,
  moving?: ReadonlySet<string>,
): Project | null {
  if (targets.length === 0) return null;
  const ids = new Set(targets.map((o) => o.id));
  const plan = planUpkeep(project, ids, upkeep, moving ?? ids);
  const generators = { ...generatorsOf(project) };
  const origins = plan.texts.map((id) => generators[id]!.origin as Point | undefined);
  const pivots = plan.radial.map((id) => (generators[id]!.radial as { pivot: Point }).pivot);
  const carried = [...origins, ...pivots].map((p) => p ?? { x: 0, y: 0 });
  const chosen = project.objects.filter((o) => plan.mapped.has(o.id));
  const answer = e.env.core.mapForEdit(map, chosen, carried);
  const mapped = new Map(answer.objects.map((o) => [o.id, o]));

  plan.texts.forEach((id, i) => {
    const spec = textAfter(generators[id]!, map, origins[i] && answer.points[i]);
    if (!spec) plan.dissolve.add(id);
    withGenerator(generators, id, spec);
  });
  for (const id of plan.shapes) {
    const first = mapped.get(membersOf(project, id)[0]!.id)!;
    const spec = e.env.core.shapeSpecAfterEdit(generators[id]!, first, map) as GeneratorRecord | null;
    if (!spec) plan.dissolve.add(id);
    withGenerator(generators, id, spec);
  }
  plan.radial.forEach((id, i) => {
    const pivot = answer.points[origins.length + i]!;
    const spec = radialAfter(generators[id]!, membersOf(project, id), mapped, pivot, answer.similarity);
    if (!spec) plan.dissolve.add(id);
    else plan.regenerate.add(id);
    withGenerator(generators, id, spec);
  });

  const objects = project.objects.map((o) => {
    const next = mapped.get(o.id) ?? o;
    if (o.genId && plan.dissolve.has(o.genId)) return without(next, 'genId', 'patternPose');
    return next;
  });
  let next: Project = { ...project, objects, generators };
  if (Object.keys(generators).length === 0) next = without(next, 'generators');
  for (const id of plan.regenerate) {
    if (!generators[id]) continue;
    const laid = regenerateGenerator(e.env, next, id);
    // Without a layout the mapped copies stand as plain objects, stitched as they are.
    next = laid !== next || !isRadial(generators[id]!) ? laid : stripPoses(next, id);
  }
  return upkeep.guides ? refreshGuideCurves(e.env, next, plan.mapped) : next;
}

function stripPoses(project: Project, generatorId: string): Project {
  return { ...project, objects: project.objects.map((o) => (o.genId === generatorId ? without(o, 'patternPose') : o)) };
}
