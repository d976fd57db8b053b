// What the counterparts of dragged symmetry members show while the drag
// runs: a member's motion, carried into every other variant of the same
// source, so that one mirrored copy moves the way its source would. The
// commit carries the edit back through the registry; this is only the
// picture until then.
import type { Core } from '../engine/core';
import type { SymmetryAxis } from '../engine/operations/files';
import { applyAffine } from '../controls/transform-gesture';
import type { Anchor, Path } from '../model/path';
import type { Affine, DesignObject, Project } from '../model/project';

const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];

/** a × b: b applied first. */
export function multiply(a: Affine, b: Affine): Affine {
  return [
    a[0] * b[0] + a[2] * b[1],
    a[1] * b[0] + a[3] * b[1],
    a[0] * b[2] + a[2] * b[3],
    a[1] * b[2] + a[3] * b[3],
    a[0] * b[4] + a[2] * b[5] + a[4],
    a[1] * b[4] + a[3] * b[5] + a[5],
  ];
}

/** The inverse of a rigid variant transform (never singular). */
export function invert(m: Affine): Affine {
  const det = m[0] * m[3] - m[1] * m[2];
  const a = m[3] / det;
  const b = -m[1] / det;
  const c = -m[2] / det;
  const d = m[0] / det;
  return [a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])];
}

export function transformPath(path: Path, m: Affine): Path {
  const anchor = (a: Anchor): Anchor => ({
    ...a,
    p: applyAffine(m, a.p),
    hIn: a.hIn ? applyAffine(m, a.hIn) : null,
    hOut: a.hOut ? applyAffine(m, a.hOut) : null,
  });
  return { subpaths: path.subpaths.map((s) => ({ ...s, anchors: s.anchors.map(anchor) })) };
}

export interface SymmetricPreview {
  /** Motions of counterparts that are not moving themselves, by object id. */
  readonly motions: ReadonlyMap<string, Affine>;
  /** Paths shown in place of counterparts (and joined members), by object id. */
  readonly paths: ReadonlyMap<string, Path>;
}

interface LinkRecord {
  readonly axisId: string;
  readonly joined?: unknown;
}

/**
 * The preview of the counterparts of moving members: `motion` applies to
 * every id in `moving`; `newPaths` are paths the drag gave moving members
 * (node drags), carried into the other variants of their sources.
 */
export function symmetricMotion(
  core: Core,
  project: Project,
  moving: ReadonlySet<string>,
  motion: Affine | null,
  newPaths: ReadonlyMap<string, Path> = new Map(),
): SymmetricPreview {
  const motions = new Map<string, Affine>();
  const paths = new Map<string, Path>();
  const links = (project.symmetryLinks ?? {}) as Readonly<Record<string, LinkRecord>>;
  const members = new Map<string, DesignObject[]>();
  for (const o of project.objects) {
    if (o.symmetry && links[o.symmetry.linkId]) members.set(o.symmetry.linkId, [...(members.get(o.symmetry.linkId) ?? []), o]);
  }
  for (const [linkId, list] of members) {
    const link = links[linkId]!;
    if (link.joined) {
      for (const o of list) {
        const path = newPaths.get(o.id);
        if (path) paths.set(o.id, path);
      }
      continue;
    }
    if (list.every((o) => moving.has(o.id))) continue;
    const axis = project.symmetryAxes?.[link.axisId] as SymmetryAxis | undefined;
    if (!axis) continue;
    const variants = core.symmetryTransforms(axis);
    const movedBySource = new Map<string, DesignObject>();
    for (const o of list) if (moving.has(o.id) && !movedBySource.has(o.symmetry!.sourceId)) movedBySource.set(o.symmetry!.sourceId, o);
    for (const o of list) {
      const moved = movedBySource.get(o.symmetry!.sourceId);
      if (!moved || moving.has(o.id)) continue;
      // From the moved member's frame into this member's: through the source.
      const carry = multiply(variants[o.symmetry!.variant] ?? IDENTITY, invert(variants[moved.symmetry!.variant] ?? IDENTITY));
      if (motion) motions.set(o.id, multiply(multiply(carry, motion), invert(carry)));
      const path = newPaths.get(moved.id);
      if (path) paths.set(o.id, transformPath(path, carry));
    }
  }
  return { motions, paths };
}
