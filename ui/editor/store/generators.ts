// Laying a generator's objects out again from its record, and keeping the
// generators and guide curves that follow a path object true to that path.
import type { Polyline } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { ShapeSpec } from '../../engine/operations/files';
import type { GeneratorRecord } from '../lettering';
import type { EditorEnv } from './editor-env';

// Text and pattern paths and guide curves are laid along this flattening.
const GUIDE_TOLERANCE_MM = 0.2;

/** The first polyline of a path flattened for guiding, when it has at least two points. */
export function guidePolyline(env: EditorEnv, object: DesignObject | undefined): Polyline | null {
  if (!object) return null;
  const first = env.core.flattenPath(object.path, GUIDE_TOLERANCE_MM)[0];
  return first && first.points.length >= 2 ? first : null;
}

function layout(env: EditorEnv, project: Project, id: string, spec: GeneratorRecord, reflow: boolean): DesignObject[] | null {
  const current = project.objects.filter((o) => o.genId === id);
  const pathId = typeof spec.pathId === 'string' && spec.pathId ? spec.pathId : null;
  const path = pathId ? guidePolyline(env, project.objects.find((o) => o.id === pathId)) : null;
  switch (spec.kind) {
    case 'shape':
      return [env.core.shapeObject(spec as unknown as ShapeSpec, id, current[0] ?? null)];
    case 'text':
      return env.lettering.textGeneratorObjects(id, spec, current, path, reflow);
    case 'stitch-text':
      return env.lettering.layoutStitchText(id, spec, current, path);
    default:
      return env.lettering.patternGeneratorObjects(id, spec, current, path);
  }
}

/**
 * The project with generator `id`'s objects laid out again where its first
 * object stood (at the end when it had none); unchanged when the layout
 * gives nothing.
 */
export function regenerateGenerator(env: EditorEnv, project: Project, id: string, reflow = false): Project {
  const spec = project.generators?.[id] as GeneratorRecord | undefined;
  if (!spec) return project;
  const made = layout(env, project, id, spec, reflow);
  if (!made) return project;
  const first = project.objects.findIndex((o) => o.genId === id);
  const rest = project.objects.filter((o) => o.genId !== id);
  const at = first < 0 ? rest.length : project.objects.slice(0, first).filter((o) => o.genId !== id).length;
  return { ...project, objects: [...rest.slice(0, at), ...made, ...rest.slice(at)] };
}

export function refreshPathGenerators(env: EditorEnv, project: Project, ids: ReadonlySet<string>): Project {
  let out = project;
  for (const [id, spec] of Object.entries(project.generators ?? {})) {
    if (typeof spec.pathId === 'string' && ids.has(spec.pathId)) out = regenerateGenerator(env, out, id);
  }
  return out;
}

export function refreshGuideCurves(env: EditorEnv, project: Project, ids: ReadonlySet<string>): Project {
  let objects: DesignObject[] | null = null;
  project.objects.forEach((object, i) => {
    const params = object.params;
    if (params.mode !== 'fill' || !params.guidePathId || !ids.has(params.guidePathId)) return;
    const guide = guidePolyline(env, project.objects.find((o) => o.id === params.guidePathId));
    if (!guide) return;
    objects ??= project.objects.slice();
    objects[i] = { ...object, params: { ...params, guideCurve: guide.points } };
  });
  return objects ? { ...project, objects } : project;
}

/** refresh: path generators, then guide curves, over the changed ids. */
export function refreshPaths(env: EditorEnv, project: Project, ids: ReadonlySet<string>): Project {
  if (ids.size === 0) return project;
  return refreshGuideCurves(env, refreshPathGenerators(env, project, ids), ids);
}
