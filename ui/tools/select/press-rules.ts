// What a primary press on an object does to the selection with the select
// tool, and whether it starts a move. Groups are picked whole; Alt picks the
// single object (or a text's letters together), Shift or Ctrl toggles.
import type { DesignObject, Project } from '../../model/project';

export interface PressModifiers {
  readonly shift: boolean;
  readonly alt: boolean;
  readonly ctrl: boolean;
}

export interface PressOutcome {
  /** The selection after the press; null leaves it as it is. */
  readonly selection: readonly string[] | null;
  readonly move: boolean;
  /** A release without moving selects this object alone. */
  readonly tapToSelectId?: string;
}

const TEXT_KINDS = new Set(['text', 'stitch-text']);

function visibleMembers(project: Project, key: 'groupId' | 'genId', value: string): DesignObject[] {
  return project.objects.filter((o) => o[key] === value && o.visible);
}

function sameSet(a: readonly string[], b: readonly string[]): boolean {
  const set = new Set(a);
  return a.length === b.length && b.every((id) => set.has(id));
}

function isTextObject(project: Project, object: DesignObject): boolean {
  const kind = object.genId ? project.generators?.[object.genId]?.kind : undefined;
  return typeof kind === 'string' && TEXT_KINDS.has(kind);
}

/** The objects a press picks: the object alone with Alt, else its group when more than one member shows. */
export function pressSet(project: Project, object: DesignObject, alt: boolean): string[] {
  if (alt || !object.groupId) return [object.id];
  const members = visibleMembers(project, 'groupId', object.groupId);
  return members.length > 1 ? members.map((o) => o.id) : [object.id];
}

export function pressObject(project: Project, selection: readonly string[], object: DesignObject, mods: PressModifiers): PressOutcome {
  const toggles = mods.shift || mods.ctrl;
  const selected = selection.includes(object.id);
  if (mods.alt && !toggles && isTextObject(project, object)) {
    const letters = visibleMembers(project, 'genId', object.genId!).map((o) => o.id);
    const next = selected ? null : letters.length > 1 ? letters : [object.id];
    const moved = next ?? selection;
    return { selection: next, move: true, ...(moved.length > 1 ? { tapToSelectId: object.id } : {}) };
  }
  const set = pressSet(project, object, mods.alt);
  if (object.groupId && set.length > 1 && !toggles && !mods.alt && sameSet(selection, set)) {
    return { selection: null, move: true, tapToSelectId: object.id };
  }
  if (toggles) {
    const drop = new Set(set);
    return { selection: selected ? selection.filter((id) => !drop.has(id)) : [...selection, ...set.filter((id) => !selection.includes(id))], move: false };
  }
  if (mods.alt) return { selection: sameSet(selection, [object.id]) ? null : [object.id], move: true };
  return { selection: selected ? null : set, move: true };
}

/** Band picks widened to whole groups, in the design's object order. */
export function widenToGroups(project: Project, ids: readonly string[]): string[] {
  const picked = new Set(ids);
  const groups = new Set(project.objects.filter((o) => picked.has(o.id) && o.groupId).map((o) => o.groupId));
  return project.objects.filter((o) => picked.has(o.id) || (o.groupId !== undefined && groups.has(o.groupId) && o.visible)).map((o) => o.id);
}
