// What the node tool edits of a connected (joined) symmetry shape: not its
// component objects, which the registry rebuilds, but the shared source,
// clipped to its region and shown once per variant that a selected member
// covers. Each such showing is a virtual object "<link>/joined-node/<variant>"
// in that variant's frame; an edit made there is carried back into the
// source frame through the inverse variant transform. Segments along the
// region's boundary rays are construction: the clip makes them, so their
// nodes are hidden and they take no inserted nodes.
import type { Core } from '../../engine/core';
import type { SymmetryAxis, SymmetryLink } from '../../engine/operations/files';
import type { AnchorRef, HandleSide } from '../../engine/operations/nodes';
import type { ShapeSpec } from '../../engine/operations/files';
import { applyAffine } from '../../controls/transform-gesture';
import { invert, transformPath } from '../../view/symmetric-motion';
import type { Path, Point } from '../../model/path';
import type { Affine, DesignObject, Project } from '../../model/project';
import type { NodeSizes } from './node-targets';

export const JOINED_NODE = '/joined-node/';

export interface JoinedNodeObject {
  readonly id: string;
  readonly linkId: string;
  readonly variant: number;
  /** Source frame to this variant's frame. */
  readonly transform: Affine;
  readonly axis: SymmetryAxis;
  readonly sector: number;
  /** The link's source object and its path clipped to the region, in the source frame. */
  readonly sourceObject: DesignObject;
  readonly source: Path;
  /** The source as this variant shows it. */
  readonly path: Path;
  /** Boundary segments, as "<subpath>:<segment>". */
  readonly construction: ReadonlySet<string>;
  /** Anchors on boundary segments, as "<subpath>:<anchor>". */
  readonly hidden: ReadonlySet<string>;
}

interface JoinedRecord {
  readonly sector: number;
  readonly source: DesignObject;
  readonly shape?: ShapeSpec;
}

interface Clipped {
  readonly key: string;
  readonly path: Path;
  readonly construction: ReadonlySet<string>;
  readonly hidden: ReadonlySet<string>;
}

// One clip per source path record and region: the overlay asks on every publish.
const clips = new WeakMap<Path, Clipped>();

export const joinedNodeId = (linkId: string, variant: number) => `${linkId}${JOINED_NODE}${variant}`;

function boundaryOf(core: Core, axis: SymmetryAxis, sector: number, path: Path) {
  const construction = new Set<string>();
  const hidden = new Set<string>();
  const on = (a: Point, b: Point) => core.onSameBoundary(axis, sector, a, b);
  path.subpaths.forEach((s, sub) => {
    if (!s.closed) return;
    const n = s.anchors.length;
    for (let seg = 0; seg < n; seg++) {
      const a = s.anchors[seg]!;
      const b = s.anchors[(seg + 1) % n]!;
      const straight = (!a.hOut || on(a.p, a.hOut)) && (!b.hIn || on(b.p, b.hIn));
      if (!straight || !on(a.p, b.p)) continue;
      construction.add(`${sub}:${seg}`);
      hidden.add(`${sub}:${seg}`);
      hidden.add(`${sub}:${(seg + 1) % n}`);
    }
  });
  return { construction, hidden };
}

function clipped(core: Core, axis: SymmetryAxis, record: JoinedRecord): Clipped | null {
  const built = record.shape ? core.shapePath(record.shape) : record.source.path;
  const key = `${axis.center.x},${axis.center.y},${axis.angleDeg},${axis.count},${record.sector}`;
  const known = clips.get(built);
  if (known?.key === key) return known;
  let path: Path;
  try {
    path = core.clipToSector(built, axis, record.sector);
  } catch {
    // A region the axis no longer has: nothing to edit until the registry rebuilds the link.
    return null;
  }
  const made = { key, path, ...boundaryOf(core, axis, record.sector, path) };
  clips.set(built, made);
  return made;
}

/** Every variant showing of the joined links that selected, visible, unlocked members belong to. */
export function joinedNodeObjects(core: Core, project: Project, selection: readonly string[]): JoinedNodeObject[] {
  const selected = new Set(selection);
  const variants = new Map<string, Set<number>>();
  for (const o of project.objects) {
    if (!selected.has(o.id) || !o.visible || o.locked || !o.symmetry) continue;
    const link = project.symmetryLinks?.[o.symmetry.linkId] as SymmetryLink | undefined;
    if (!link?.joined) continue;
    const set = variants.get(link.id) ?? new Set<number>();
    for (const v of o.symmetry.variants ?? [o.symmetry.variant]) set.add(v);
    variants.set(link.id, set);
  }
  const out: JoinedNodeObject[] = [];
  for (const [linkId, shown] of variants) {
    const link = project.symmetryLinks![linkId] as SymmetryLink;
    const record = link.joined as unknown as JoinedRecord;
    const axis = project.symmetryAxes?.[link.axisId] as SymmetryAxis | undefined;
    const clip = axis && clipped(core, axis, record);
    if (!axis || !clip) continue;
    const transforms = core.symmetryTransforms(axis);
    for (const variant of [...shown].sort((a, b) => a - b)) {
      const transform = transforms[variant];
      if (!transform) continue;
      out.push({
        id: joinedNodeId(linkId, variant),
        linkId,
        variant,
        transform,
        axis,
        sector: record.sector,
        sourceObject: record.source,
        source: clip.path,
        path: transformPath(clip.path, transform),
        construction: clip.construction,
        hidden: clip.hidden,
      });
    }
  }
  return out;
}

/** A point of the variant's frame in the source frame. */
export const toSource = (object: JoinedNodeObject, p: Point): Point => applyAffine(invert(object.transform), p);

/** A movement in the variant's frame as a movement of the source. */
export function deltaToSource(object: JoinedNodeObject, d: Point): Point {
  const m = invert(object.transform);
  return { x: m[0] * d.x + m[2] * d.y, y: m[1] * d.x + m[3] * d.y };
}

export interface JoinedHit {
  readonly object: JoinedNodeObject;
  readonly ref: AnchorRef;
  readonly side: HandleSide | null;
  readonly at: Point;
}

/** The handles of an anchor that belong to editable segments. */
export function shownHandles(object: Pick<JoinedNodeObject, 'path' | 'construction'>, sub: number, idx: number): HandleSide[] {
  const n = object.path.subpaths[sub]!.anchors.length;
  const sides: HandleSide[] = [];
  if (!object.construction.has(`${sub}:${(idx - 1 + n) % n}`)) sides.push('in');
  if (!object.construction.has(`${sub}:${idx}`)) sides.push('out');
  return sides;
}

/** The shown anchor under the pointer, else a shown handle; the last object first, as drawn on top. */
export function hitJoinedNode(objects: readonly JoinedNodeObject[], p: Point, mmPerPx: number, sizes: NodeSizes): JoinedHit | null {
  const square = sizes.anchorHit * mmPerPx;
  const circle = sizes.handleHit * mmPerPx;
  let handle: JoinedHit | null = null;
  for (let o = objects.length - 1; o >= 0; o--) {
    const object = objects[o]!;
    for (let sub = 0; sub < object.path.subpaths.length; sub++) {
      const anchors = object.path.subpaths[sub]!.anchors;
      for (let idx = 0; idx < anchors.length; idx++) {
        const a = anchors[idx]!;
        const shown = !object.hidden.has(`${sub}:${idx}`);
        if (shown && Math.abs(a.p.x - p.x) <= square && Math.abs(a.p.y - p.y) <= square) return { object, ref: { sub, idx }, side: null, at: a.p };
        if (handle) continue;
        for (const side of shownHandles(object, sub, idx)) {
          const h = side === 'in' ? a.hIn : a.hOut;
          if (h && Math.hypot(h.x - p.x, h.y - p.y) <= circle) handle = { object, ref: { sub, idx }, side, at: h };
        }
      }
    }
  }
  return handle;
}

/** The nearest point on an editable (not boundary) segment of a showing within `reach`, as an insert place. */
export function joinedInsertAt(core: Core, objects: readonly JoinedNodeObject[], p: Point, reach: number) {
  let best: { object: JoinedNodeObject; sub: number; seg: number; t: number; distance: number } | null = null;
  for (const object of objects) {
    const hit = core.nearestOnPath(object.path, p);
    if (!hit || hit.distance > reach || object.construction.has(`${hit.sub}:${hit.segment}`)) continue;
    if (!best || hit.distance < best.distance) best = { object, sub: hit.sub, seg: hit.segment, t: hit.t, distance: hit.distance };
  }
  return best;
}

/** The shown anchors inside the rectangle, of the first link that has one, as node keys. */
export function joinedNodesInside(objects: readonly JoinedNodeObject[], a: Point, b: Point): string[] {
  const [x0, x1] = [Math.min(a.x, b.x), Math.max(a.x, b.x)];
  const [y0, y1] = [Math.min(a.y, b.y), Math.max(a.y, b.y)];
  let link: string | null = null;
  const keys: string[] = [];
  for (const object of objects) {
    if (link && object.linkId !== link) continue;
    object.path.subpaths.forEach((s, sub) =>
      s.anchors.forEach(({ p }, idx) => {
        if (object.hidden.has(`${sub}:${idx}`) || p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return;
        link = object.linkId;
        keys.push(`${object.id}:${sub}:${idx}`);
      }),
    );
  }
  return keys;
}
