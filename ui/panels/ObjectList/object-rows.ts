// The object list's rows over the stitch order: an object row per loose
// object, one group row per group at its first member's place (members that
// stand apart in the list are gathered into it), registration marks listed
// apart. A row order goes back into the project with every registration mark
// at its old index, so that reordering rows never moves a mark.
import type { DesignObject, Project } from '../../model/project';

export type ListRow =
  | { readonly kind: 'object'; readonly object: DesignObject }
  | { readonly kind: 'group'; readonly groupId: string; readonly members: readonly DesignObject[] };

/** Where dropped objects go: before `beforeId` (null: the end), in `groupId` (null: outside any group). */
export interface DropPlace {
  readonly beforeId: string | null;
  readonly groupId: string | null;
}

export function listRows(objects: readonly DesignObject[]): ListRow[] {
  const rows: ListRow[] = [];
  const groups = new Map<string, DesignObject[]>();
  for (const object of objects) {
    if (object.registration) continue;
    if (object.groupId === undefined) {
      rows.push({ kind: 'object', object });
      continue;
    }
    const members = groups.get(object.groupId);
    if (members) {
      members.push(object);
      continue;
    }
    const opened: DesignObject[] = [object];
    groups.set(object.groupId, opened);
    rows.push({ kind: 'group', groupId: object.groupId, members: opened });
  }
  return rows;
}

export const rowIds = (row: ListRow): string[] => (row.kind === 'object' ? [row.object.id] : row.members.map((m) => m.id));

export const rowKey = (row: ListRow): string => (row.kind === 'object' ? row.object.id : `group:${row.groupId}`);

/** The objects of the rows in row order, members within their group. */
export const visualOrder = (rows: readonly ListRow[]): string[] => rows.flatMap(rowIds);

/** The full object order for a visual order: registration marks back at their indices. */
export function withMarksInPlace(objects: readonly DesignObject[], visual: readonly string[]): string[] {
  const order = [...visual];
  objects.forEach((object, index) => {
    if (object.registration) order.splice(Math.min(index, order.length), 0, object.id);
  });
  return order;
}

/** The order after swapping a row with its neighbour (-1 up, +1 down); null at the ends. */
export function rowMoved(objects: readonly DesignObject[], rows: readonly ListRow[], key: string, step: -1 | 1): string[] | null {
  const at = rows.findIndex((row) => rowKey(row) === key);
  const to = at + step;
  if (at < 0 || to < 0 || to >= rows.length) return null;
  const next = [...rows];
  [next[at], next[to]] = [next[to]!, next[at]!];
  return withMarksInPlace(objects, visualOrder(next));
}

/** The order after swapping a group member with its neighbour inside the group; null at the group's ends. */
export function memberMoved(objects: readonly DesignObject[], rows: readonly ListRow[], id: string, step: -1 | 1): string[] | null {
  const visual = visualOrder(rows);
  const group = rows.find((row) => row.kind === 'group' && row.members.some((m) => m.id === id));
  if (!group || group.kind !== 'group') return null;
  const inGroup = group.members.findIndex((m) => m.id === id);
  const neighbour = group.members[inGroup + step];
  if (!neighbour) return null;
  const a = visual.indexOf(id);
  const b = visual.indexOf(neighbour.id);
  [visual[a], visual[b]] = [visual[b]!, visual[a]!];
  return withMarksInPlace(objects, visual);
}

/** The order after a dragged group row lands before the row holding `beforeId` (null: the end); null when it is there already. */
export function groupDropped(
  objects: readonly DesignObject[],
  rows: readonly ListRow[],
  groupId: string,
  beforeId: string | null,
): string[] | null {
  const from = rows.findIndex((row) => row.kind === 'group' && row.groupId === groupId);
  if (from < 0) return null;
  const target = beforeId === null ? rows.length : rows.findIndex((row) => rowIds(row).includes(beforeId));
  if (target < 0 || target === from || target === from + 1) return null;
  const moved = rows[from]!;
  const rest = rows.filter((_, i) => i !== from);
  const at = target > from ? target - 1 : target;
  const next = [...rest.slice(0, at), moved, ...rest.slice(at)];
  return withMarksInPlace(objects, visualOrder(next));
}

/** Which part of a row the pointer is over: the group head's top and bottom 30 % lead out of the group. */
export type RowZone = 'upper' | 'lower' | 'headTop' | 'headMiddle' | 'headBottom';

export function zoneOfRow(kind: 'object' | 'groupHead', fraction: number): RowZone {
  if (kind === 'object') return fraction < 0.5 ? 'upper' : 'lower';
  if (fraction < 0.3) return 'headTop';
  return fraction > 0.7 ? 'headBottom' : 'headMiddle';
}

/**
 * Where a drop over an object row or a group head puts the dragged objects;
 * null over a row that is itself dragged, or over the head of a group that
 * is dragged whole.
 */
export function dropPlace(
  objects: readonly DesignObject[],
  rows: readonly ListRow[],
  dragged: ReadonlySet<string>,
  over: { readonly id: string; readonly zone: RowZone } | { readonly groupId: string; readonly zone: RowZone },
): DropPlace | null {
  if ('id' in over) {
    if (dragged.has(over.id)) return null;
    const object = objects.find((o) => o.id === over.id);
    if (!object) return null;
    const groupId = object.groupId ?? null;
    if (over.zone === 'upper') return { beforeId: over.id, groupId };
    const visual = visualOrder(rows);
    const after = visual.slice(visual.indexOf(over.id) + 1).find((id) => !dragged.has(id)) ?? null;
    return { beforeId: after, groupId };
  }
  const group = rows.find((row) => row.kind === 'group' && row.groupId === over.groupId);
  if (!group || group.kind !== 'group') return null;
  if (group.members.every((m) => dragged.has(m.id))) return null;
  const first = group.members.find((m) => !dragged.has(m.id))!;
  if (over.zone === 'headTop') return { beforeId: first.id, groupId: null };
  if (over.zone === 'headBottom') {
    const last = objects.reduce((at, o, i) => (o.groupId === over.groupId ? i : at), -1);
    const after = objects.slice(last + 1).find((o) => !dragged.has(o.id));
    return { beforeId: after?.id ?? null, groupId: null };
  }
  return { beforeId: first.id, groupId: over.groupId };
}

/** The objects a drag carries: a group's members, the selection when the row is one of several selected, else the row. */
export function draggedIds(row: ListRow, selection: readonly string[]): string[] {
  const own = rowIds(row);
  if (row.kind === 'group') return own;
  return selection.length > 1 && selection.includes(own[0]!) ? [...selection] : own;
}

/** The selection after a click on a row, and the new range anchor. */
export function clickSelection(
  visual: readonly string[],
  selection: readonly string[],
  anchor: string | null,
  clicked: readonly string[],
  modifiers: { readonly shift: boolean; readonly toggle: boolean },
): { readonly selection: string[]; readonly anchor: string | null } {
  const nextAnchor = visual.includes(clicked[0]!) ? clicked[0]! : anchor;
  if (modifiers.shift && !modifiers.toggle && anchor !== null && visual.includes(anchor)) {
    const from = visual.indexOf(anchor);
    const ends = clicked.map((id) => visual.indexOf(id)).filter((i) => i >= 0);
    const lo = Math.min(from, ...ends);
    const hi = Math.max(from, ...ends);
    return { selection: visual.slice(lo, hi + 1), anchor };
  }
  if (modifiers.toggle) {
    const chosen = new Set(selection);
    const all = clicked.every((id) => chosen.has(id));
    const next = all ? selection.filter((id) => !clicked.includes(id)) : [...selection, ...clicked.filter((id) => !chosen.has(id))];
    return { selection: next, anchor: nextAnchor };
  }
  return { selection: [...clicked], anchor: nextAnchor };
}

/** Show all when some unlocked object is hidden, else hide all; locked objects are left alone. */
export function visibilityForAll(objects: readonly DesignObject[]): { id: string; partial: { visible: boolean } }[] {
  const unlocked = objects.filter((o) => !o.locked);
  const show = unlocked.some((o) => !o.visible);
  return unlocked.filter((o) => o.visible !== show).map((o) => ({ id: o.id, partial: { visible: show } }));
}

/** A group's eye: show every member when none is visible, else hide them all. */
export function visibilityForGroup(members: readonly DesignObject[]): { id: string; partial: { visible: boolean } }[] {
  const show = !members.some((m) => m.visible);
  return members.filter((m) => m.visible !== show).map((m) => ({ id: m.id, partial: { visible: show } }));
}

const GROUP_HUES = [210, 25, 130, 275, 55, 330, 175, 95] as const;

/** A group's bar colour, steady for its id across runs. */
export function groupColor(groupId: string): string {
  let hash = 0;
  for (let i = 0; i < groupId.length; i++) hash = (Math.imul(hash, 31) + groupId.charCodeAt(i)) >>> 0;
  return `hsl(${GROUP_HUES[hash % 8]}, 75%, 55%)`;
}

export const groupName = (project: Project, groupId: string): string | undefined => project.groupNames?.[groupId];

/** A stitch count as the list shows it: thousands as "12K". */
export function countText(count: number): string {
  return count >= 1000 ? `${Math.round(count / 1000)}K` : String(count);
}

/** Per object, the names of the in-the-hoop objects that list it as a prepared part or in a step. */
export function ithReferences(objects: readonly DesignObject[]): ReadonlyMap<string, readonly string[]> {
  const out = new Map<string, string[]>();
  for (const owner of objects) {
    const params = owner.params as { mode: string; preparedPartIds?: readonly string[]; steps?: readonly { objectIds?: readonly string[] }[] };
    if (params.mode !== 'ith') continue;
    const listed = new Set([...(params.preparedPartIds ?? []), ...(params.steps ?? []).flatMap((step) => step.objectIds ?? [])]);
    for (const id of listed) {
      if (id === owner.id) continue;
      const names = out.get(id) ?? [];
      names.push(owner.name);
      out.set(id, names);
    }
  }
  return out;
}
