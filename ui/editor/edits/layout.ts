// Hoops, multi-hoop settings, patches, position compensation, the
// background image and the design name.
import type { BackgroundImage, Hoop, ManualHoop, PositionCompensation, Project } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { type Edit, commit, patchChangesNothing, without } from './edit';

/** The project with `key` set, or removed for undefined; the same project when it already is so. */
function withMember<K extends keyof Project>(project: Project, key: K, value: Project[K] | undefined): Project {
  if (project[key] === value) return project;
  if (value === undefined) return key in project ? without(project, key) : project;
  return { ...project, [key]: value };
}

function commitChanged(e: Edit, next: Project): EditorChange {
  return next === e.state.project ? null : commit(e, next);
}

export function setHoop(e: Edit, hoop: Hoop): EditorChange {
  const h = e.state.project.hoop;
  if (h.name === hoop.name && h.widthMm === hoop.widthMm && h.heightMm === hoop.heightMm) return null;
  return commit(e, { ...e.state.project, hoop: structuredClone(hoop) });
}

function sameRect(a: ManualHoop, b: ManualHoop): boolean {
  return a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.rot === b.rot;
}

export function setManualHoops(e: Edit, hoops: readonly ManualHoop[]): EditorChange {
  const current = e.state.project.manualHoops ?? [];
  if (hoops.length === current.length && hoops.every((h, i) => sameRect(h, current[i]!))) return null;
  return commitChanged(e, withMember(e.state.project, 'manualHoops', hoops.length ? structuredClone(hoops) : undefined));
}

export function addManualHoop(e: Edit, rect: ManualHoop): EditorChange {
  return setManualHoops(e, [...(e.state.project.manualHoops ?? []), rect]);
}

export function updateManualHoop(e: Edit, index: number, rect: ManualHoop): EditorChange {
  const hoops = e.state.project.manualHoops ?? [];
  if (!Number.isInteger(index) || index < 0 || index >= hoops.length) return null;
  return setManualHoops(e, hoops.map((h, i) => (i === index ? rect : h)));
}

export function removeManualHoop(e: Edit, index: number): EditorChange {
  const hoops = e.state.project.manualHoops ?? [];
  if (!Number.isInteger(index) || index < 0 || index >= hoops.length) return null;
  return setManualHoops(e, hoops.filter((_, i) => i !== index));
}

export function setMultiHoopMode(e: Edit, mode: 'grid' | 'manual'): EditorChange {
  return commitChanged(e, withMember(e.state.project, 'multiHoopMode', mode === 'manual' ? 'manual' : undefined));
}

export function setMultiHoopOffset(e: Edit, offset: { readonly x: number; readonly y: number }): EditorChange {
  const current = e.state.project.multiHoopOffsetMm;
  const none = offset.x === 0 && offset.y === 0;
  if (none ? !current : current && current.x === offset.x && current.y === offset.y) return null;
  return commit(e, withMember(e.state.project, 'multiHoopOffsetMm', none ? undefined : { x: offset.x, y: offset.y }));
}

const COMPENSATION_DEFAULTS: PositionCompensation = { enabled: false, modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 };

const within = (value: unknown, low: number, high: number) => typeof value === 'number' && value >= low && value <= high;

/** Throws "position.error.settings" for values out of their ranges. */
export function setPositionCompensation(e: Edit, patch: Partial<PositionCompensation>): EditorChange {
  const current = e.state.project.positionCompensation;
  const next = { ...(current ?? COMPENSATION_DEFAULTS), ...patch };
  const valid =
    next.modelVersion === 1 &&
    typeof next.enabled === 'boolean' &&
    within(next.strengthPct, 0, 10) &&
    within(next.rangeMm, 1, 100) &&
    within(next.maxShiftMm, 0.1, 3);
  if (!valid) throw new Error('position.error.settings');
  if (current && patchChangesNothing(current, next)) return null;
  return commit(e, { ...e.state.project, positionCompensation: next });
}

export function setBundlePatches(e: Edit, on: boolean): EditorChange {
  const project = e.state.project;
  if (!on) return commitChanged(e, withMember(project, 'bundlePatches', undefined));
  if (project.bundlePatches) return null;
  const isPatch = (o: Project['objects'][number]) =>
    o.visible && !o.registration && o.params.mode === 'applique' && (o.params as { isPatch?: boolean }).isPatch === true;
  const patches = project.objects.filter(isPatch);
  const objects = patches.length >= 2 ? [...patches, ...project.objects.filter((o) => !isPatch(o))] : project.objects;
  return commit(e, { ...project, bundlePatches: true, objects });
}

export function setPatchTackStops(e: Edit, mode: 'each' | 'once'): EditorChange {
  return commitChanged(e, withMember(e.state.project, 'patchTackStops', mode === 'once' ? 'once' : undefined));
}

function withImage(e: Edit, image: BackgroundImage | null): EditorChange {
  if (image === e.state.project.image) return null;
  const change = commit(e, { ...e.state.project, image });
  return change && 'project' in change && image === null ? { ...change, imageSelected: false } : change;
}

export const setImage = (e: Edit, image: BackgroundImage | null): EditorChange =>
  withImage(e, image && structuredClone(image));

export function updateImage(e: Edit, patch: Partial<BackgroundImage>): EditorChange {
  const image = e.state.project.image;
  if (!image || patchChangesNothing(image, patch)) return null;
  return withImage(e, { ...image, ...patch });
}

export function centerImage(e: Edit): EditorChange {
  const image = e.state.project.image;
  if (!image) return null;
  return updateImage(e, { xMm: -image.widthMm / 2, yMm: -image.heightMm / 2 });
}

export function setDesignName(e: Edit, name: string): EditorChange {
  return name === e.state.project.designName ? null : commit(e, { ...e.state.project, designName: name });
}
