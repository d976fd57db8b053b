// Generators: parametric shapes, texts, stitch texts and patterns.
import type { DesignObject, Project } from '../../model/project';
import type { ShapeSpec } from '../../engine/operations/files';
import type { GeneratorRecord } from '../lettering';
import type { EditorChange } from '../store/editor-state';
import { guidePolyline, regenerateGenerator } from '../store/generators';
import { type Edit, boundsOf, byId, commit, without } from './edit';
import { addObjectsTo } from './link-sources';

function withGenerator(project: Project, id: string, spec: GeneratorRecord, objects: readonly DesignObject[]): Project {
  return { ...project, generators: { ...project.generators, [id]: spec }, objects: [...project.objects, ...objects] };
}

function withoutGenerator(project: Project, id: string): Project {
  const generators = without(project.generators ?? {}, id);
  return Object.keys(generators).length > 0 ? { ...project, generators } : without(project, 'generators');
}

export function addShape(e: Edit, spec: ShapeSpec, symmetryId?: string, variant = 0): EditorChange {
  const id = e.env.newId();
  const record = structuredClone(spec);
  const object = e.env.core.shapeObject(record, id, null);
  const base = withGenerator(e.state.project, id, record as unknown as GeneratorRecord, []);
  return addObjectsTo(e, base, [object], symmetryId, variant);
}

function pathOf(e: Edit, spec: GeneratorRecord) {
  return typeof spec.pathId === 'string' && spec.pathId ? guidePolyline(e.env, byId(e.state.project, spec.pathId)) : null;
}

/** A text in an outline font; nothing when it cannot be laid out. */
export function createTextGenerator(e: Edit, spec: GeneratorRecord): EditorChange {
  const id = e.env.newId();
  const record = { ...structuredClone(spec), kind: 'text' };
  const objects = e.env.lettering.textGeneratorObjects(id, record, [], pathOf(e, record), false);
  if (!objects || objects.length === 0) return null;
  return commit(e, withGenerator(e.state.project, id, record, objects), objects.map((o) => o.id));
}

/** A text in a stitch font, its font reduced to the text's letters; nothing when none can be placed. */
export function createStitchTextGenerator(e: Edit, spec: GeneratorRecord): EditorChange {
  const id = e.env.newId();
  const font = spec.font as GeneratorRecord | undefined;
  const text = typeof spec.text === 'string' ? spec.text : '';
  const record: GeneratorRecord = {
    ...structuredClone(spec),
    kind: 'stitch-text',
    ...(font ? { font: e.env.lettering.prepareStitchFont(font, text) } : {}),
    ...(font?.multicolor ? { colorOrder: 'safe' } : {}),
  };
  const objects = e.env.lettering.layoutStitchText(id, record, [], pathOf(e, record));
  if (objects.length === 0) return null;
  return commit(e, withGenerator(e.state.project, id, record, objects), objects.map((o) => o.id));
}

// Turning a stitch text into an outline text leaves the stitch font behind.
const STITCH_TEXT_ONLY = ['font', 'threadColorIds', 'colorOrder', 'mirrorX', 'mirrorY'];

export function editGenerator(e: Edit, id: string, patch: Readonly<Record<string, unknown>>): EditorChange {
  const project = e.state.project;
  const old = project.generators?.[id] as GeneratorRecord | undefined;
  if (!old) return null;
  const members = project.objects.filter((o) => o.genId === id);
  const first = members[0];
  const posed = old.kind === 'text' ? e.env.lettering.copyTextPose(old, members) : old;
  let spec: GeneratorRecord = { ...posed, ...(old.kind === 'shape' && first ? { colorId: first.colorId } : {}), ...structuredClone(patch) };
  const isText = old.kind === 'text' || old.kind === 'stitch-text';
  if (isText && old.pathId && patch.pathId === '') {
    // Taken off its path, the text stays where its letters are.
    const box = boundsOf(e, members);
    if (box) spec = { ...spec, origin: { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 }, rotationDeg: 0 };
  }
  if (patch.pathId !== undefined && patch.pathId !== old.pathId) spec = without(spec, 'pathAnchor');
  const becameText = old.kind === 'stitch-text' && spec.kind === 'text';
  if (becameText) spec = without(spec, ...STITCH_TEXT_ONLY);
  if (spec.kind === 'stitch-text' && spec.font && typeof spec.text === 'string') {
    spec = { ...spec, font: e.env.lettering.prepareStitchFont(spec.font as GeneratorRecord, spec.text) };
  }
  const reflow = becameText || (spec.kind === 'text' && spec.stitchMode !== old.stitchMode);
  const next = regenerateGenerator(e.env, { ...project, generators: { ...project.generators, [id]: spec } }, id, reflow);
  const laid = next.objects.filter((o) => o.genId === id).map((o) => o.id);
  return commit(e, next, laid.length > 0 ? laid : e.state.selection);
}

/** The generator goes; its objects stay as one plain group under its id. */
export function dissolveGenerator(e: Edit, id: string): EditorChange {
  const project = e.state.project;
  if (!project.generators?.[id]) return null;
  const objects = project.objects.map((o) => (o.genId === id ? { ...without(o, 'genId', 'patternPose'), groupId: id } : o));
  return commit(e, { ...withoutGenerator(project, id), objects });
}

/**
 * The generator goes with all but one set of its parts (as many objects as a
 * pattern has parts, else one): those stay as plain objects, grouped when
 * there are several, and are selected.
 */
export function deleteGenerator(e: Edit, id: string): EditorChange {
  const project = e.state.project;
  const spec = project.generators?.[id] as GeneratorRecord | undefined;
  if (!spec) return null;
  const parts = spec.kind === 'pattern' && Array.isArray(spec.parts) ? Math.max(1, spec.parts.length) : 1;
  const members = project.objects.filter((o) => o.genId === id);
  const keep = new Set(members.slice(0, parts).map((o) => o.id));
  const groupId = keep.size > 1 ? e.env.newId() : undefined;
  const objects: DesignObject[] = [];
  for (const object of project.objects) {
    if (object.genId !== id) objects.push(object);
    else if (keep.has(object.id)) {
      const plain = without(object, 'genId', 'patternPose', 'groupId');
      objects.push(groupId ? { ...plain, groupId } : plain);
    }
  }
  return commit(e, { ...withoutGenerator(project, id), objects }, [...keep]);
}
