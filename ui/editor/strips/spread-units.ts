// The units a spread moves apart: objects that belong together (a group, a
// generator with its path, a gradient pair, a fill with its guide, an
// in-the-hoop object with its motifs, the members of one symmetry axis) go
// as one. Where each unit may go is core's (spreadLimit, spreadDeltas).
import type { Box, SpreadLimit } from '../../engine/operations/arrangement';
import type { Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import { objectBounds } from '../edits/edit';
import type { EditorEnv } from '../store/editor-env';

export interface SpreadUnit {
  readonly ids: readonly string[];
  /** The symmetry axes its members are linked on. */
  readonly axisIds: readonly string[];
  readonly bounds: Box;
  readonly name: string;
}

export interface SpreadUnits {
  readonly units: readonly SpreadUnit[];
  /** Units with a locked member or on a locked axis: they stay. */
  readonly skipped: readonly SpreadUnit[];
  readonly center: Point;
  readonly maxPercent: number;
}

export interface SpreadMoves {
  /** Object id → its move. */
  readonly deltas: Readonly<Record<string, Point>>;
  /** Symmetry axis id → its move. */
  readonly axes: Readonly<Record<string, Point>>;
}

// Disjoint sets of object ids.
function unionFind(ids: readonly string[]) {
  const parent = new Map(ids.map((id) => [id, id]));
  const find = (id: string): string => {
    let root = id;
    while (parent.get(root) !== root) root = parent.get(root)!;
    parent.set(id, root);
    return root;
  };
  const join = (a: string | undefined, b: string | undefined) => {
    if (a === undefined || b === undefined || !parent.has(a) || !parent.has(b)) return;
    parent.set(find(a), find(b));
  };
  return { find, join };
}

function axisOf(project: Project, object: DesignObject): string | undefined {
  const link = object.symmetry && (project.symmetryLinks?.[object.symmetry.linkId] as { axisId?: string } | undefined);
  return link?.axisId;
}

function joinBelongings(project: Project, objects: readonly DesignObject[], join: (a?: string, b?: string) => void) {
  const firstOf = new Map<string, string>();
  const together = (key: string, id: string) => {
    const first = firstOf.get(key);
    if (first === undefined) firstOf.set(key, id);
    else join(first, id);
  };
  for (const o of objects) {
    if (o.groupId) together(`group:${o.groupId}`, o.id);
    if (o.genId) {
      together(`generator:${o.genId}`, o.id);
      // A gradient partner names its primary as its generator.
      join(o.id, o.genId);
      const pathId = project.generators?.[o.genId]?.pathId;
      if (typeof pathId === 'string') join(o.id, pathId);
    }
    if (o.params.mode === 'fill' && o.params.guidePathId) join(o.id, o.params.guidePathId);
    if (o.params.mode === 'ith') {
      for (const step of o.params.steps ?? []) if (step.kind === 'motif') for (const id of step.objectIds ?? []) join(o.id, id);
    }
    const axis = axisOf(project, o);
    if (axis) together(`axis:${axis}`, o.id);
  }
}

function unitName(project: Project, members: readonly DesignObject[]): string {
  const grouped = members.find((o) => o.groupId && project.groupNames?.[o.groupId]);
  if (grouped) return project.groupNames![grouped.groupId!]!;
  return members[0]!.name || members[0]!.id;
}

export function spreadUnits(env: EditorEnv, project: Project, selection: readonly string[]): SpreadUnits {
  const considered = project.objects.filter((o) => !o.registration && !o.bastingFrame);
  const { find, join } = unionFind(considered.map((o) => o.id));
  joinBelongings(project, considered, join);
  const byRoot = new Map<string, DesignObject[]>();
  for (const o of considered) byRoot.set(find(o.id), [...(byRoot.get(find(o.id)) ?? []), o]);
  const chosen = new Set(selection);
  const axes = (project.symmetryAxes ?? {}) as Record<string, { locked?: boolean }>;
  const units: SpreadUnit[] = [];
  const skipped: SpreadUnit[] = [];
  for (const members of byRoot.values()) {
    const takesPart = chosen.size > 0 ? members.some((o) => chosen.has(o.id)) : members.some((o) => o.visible);
    const bounds = takesPart ? objectBounds(env, members) : null;
    if (!bounds) continue;
    const axisIds = [...new Set(members.map((o) => axisOf(project, o)).filter((a) => a !== undefined))];
    const unit: SpreadUnit = { ids: members.map((o) => o.id), axisIds, bounds, name: unitName(project, members) };
    const held = members.some((o) => o.locked) || axisIds.some((id) => axes[id]?.locked);
    (held ? skipped : units).push(unit);
  }
  const inUnits = new Set(units.flatMap((u) => u.ids));
  const outside = project.objects.filter((o) => !inUnits.has(o.id));
  const outsideBox = objectBounds(env, outside);
  const limit: SpreadLimit = env.core.spreadLimit(
    units.map((u) => u.bounds),
    outsideBox ? [outsideBox] : [],
    project.manualHoops ?? [],
    project.hoop,
  );
  return { units, skipped, center: limit.center, maxPercent: limit.maxPercent };
}

/** Each unit's move at the percentage (rounded and held to the units' limit). */
export function spreadMoves(env: EditorEnv, source: SpreadUnits, percent: number): SpreadMoves {
  const moves = env.core.spreadDeltas(source.units.map((u) => u.bounds), { center: source.center, maxPercent: source.maxPercent }, percent);
  const deltas: Record<string, Point> = {};
  const axes: Record<string, Point> = {};
  source.units.forEach((unit, i) => {
    const move = moves[i]!;
    if (move.x === 0 && move.y === 0) return;
    for (const id of unit.ids) deltas[id] = move;
    for (const id of unit.axisIds) axes[id] = move;
  });
  return { deltas, axes };
}
