// Sets of objects that several edits and strips work on alike.
import type { DesignObject, Project } from '../../model/project';
import type { EditorEnv } from '../store/editor-env';

/** The selection with gradient pairs taken or left whole, without locked objects and marks: what an arrangement repeats. */
export function arrangedObjects(env: EditorEnv, project: Project, selection: readonly string[]): DesignObject[] {
  const { core } = env;
  const chosen = new Set(selection);
  const partnerOf = new Map(project.objects.filter((o) => o.genId && core.isGradientPartner(o)).map((o) => [o.genId!, o]));
  const byId = new Map(project.objects.map((o) => [o.id, o]));
  for (const id of selection) {
    const object = byId.get(id);
    const mate = object && (core.isGradientPartner(object) ? byId.get(object.genId ?? '') : partnerOf.get(object.id));
    if (mate) chosen.add(mate.id);
  }
  const mateOf = (o: DesignObject) => (core.isGradientPartner(o) ? byId.get(o.genId ?? '') : partnerOf.get(o.id));
  return project.objects.filter((o) => chosen.has(o.id) && !o.locked && !o.registration && !mateOf(o)?.locked);
}

