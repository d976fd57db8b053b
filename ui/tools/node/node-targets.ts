// What the node tool may edit and where its anchors and handles sit on the
// screen: the editable objects, node keys, and the anchor, handle and line
// hits of a press. Sizes are screen pixels, as the overlay draws them.
import type { AnchorRef, HandleSide } from '../../engine/operations/nodes';
import { parseNodeRef } from '../../editor/edits/nodes';
import type { Path, Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { ToolPointerInfo } from '../state-node';
import { isTouchPrimary } from '../../host/platform';

export interface NodeSizes {
  readonly anchorHalf: number;
  readonly handleRadius: number;
  readonly anchorHit: number;
  readonly handleHit: number;
  /** A press this near the line counts as a press on it. */
  readonly lineHit: number;
  /** A press on an anchor this far from its centre may be a press on the line instead. */
  readonly offCentre: number;
  /** A dragged anchor snaps to another anchor, or closes its line, within this. */
  readonly snapReach: number;
}

const MOUSE: NodeSizes = { anchorHalf: 3.8, handleRadius: 3.3, anchorHit: 6, handleHit: 5.5, lineHit: 8, offCentre: 4, snapReach: 8 };
const TOUCH: NodeSizes = { anchorHalf: 5, handleRadius: 4.6, anchorHit: 8, handleHit: 7, lineHit: 12, offCentre: 6, snapReach: 12 };

export const nodeSizes = (touch: boolean): NodeSizes => (touch ? TOUCH : MOUSE);
/** Touch-first devices get the larger sizes, and so does a finger anywhere. */
export const touchFirst = (info: ToolPointerInfo): boolean => info.pointerType === 'touch' || isTouchPrimary();

export const nodeKey = (id: string, ref: AnchorRef): string => `${id}:${ref.sub}:${ref.idx}`;

export function keyRef(key: string): ({ id: string } & AnchorRef) | null {
  return parseNodeRef(key);
}

/** Members of a joined symmetry link are edited through their shared source, not here. */
function inJoinedLink(project: Project, object: DesignObject): boolean {
  const link = object.symmetry ? (project.symmetryLinks?.[object.symmetry.linkId] as { joined?: unknown } | undefined) : undefined;
  return !!link?.joined;
}

/** Selected, shown, unlocked, not converted from a stitch file and not in a joined link. */
export function editableObjects(project: Project, selection: readonly string[]): DesignObject[] {
  const selected = new Set(selection);
  return project.objects.filter(
    (o) => selected.has(o.id) && o.visible && !o.locked && !o.stitchSource && !inJoinedLink(project, o),
  );
}

export function anchorAt(path: Path, ref: AnchorRef) {
  return path.subpaths[ref.sub]?.anchors[ref.idx];
}

export interface AnchorHit {
  readonly id: string;
  readonly ref: AnchorRef;
  /** The handle pressed, or null for the anchor itself. */
  readonly side: HandleSide | null;
  /** Where the pressed anchor or handle sits. */
  readonly at: Point;
}

/**
 * The anchor under the pointer (within its hit square), else a handle of a
 * smooth or curved anchor (within its hit circle); the topmost object first.
 */
export function hitAnchor(objects: readonly { id: string; path: Path }[], p: Point, mmPerPx: number, sizes: NodeSizes): AnchorHit | null {
  const square = sizes.anchorHit * mmPerPx;
  const circle = sizes.handleHit * mmPerPx;
  let handle: AnchorHit | null = null;
  for (let o = objects.length - 1; o >= 0; o--) {
    const { id, path } = objects[o]!;
    for (let sub = 0; sub < path.subpaths.length; sub++) {
      const anchors = path.subpaths[sub]!.anchors;
      for (let idx = 0; idx < anchors.length; idx++) {
        const a = anchors[idx]!;
        if (Math.abs(a.p.x - p.x) <= square && Math.abs(a.p.y - p.y) <= square) return { id, ref: { sub, idx }, side: null, at: a.p };
        if (handle) continue;
        for (const [side, h] of [['in', a.hIn], ['out', a.hOut]] as const) {
          if (h && Math.hypot(h.x - p.x, h.y - p.y) <= circle) handle = { id, ref: { sub, idx }, side, at: h };
        }
      }
    }
  }
  return handle;
}

/** Every anchor of the objects inside the rectangle, as node keys. */
export function anchorsInside(objects: readonly DesignObject[], a: Point, b: Point): string[] {
  const [x0, x1] = [Math.min(a.x, b.x), Math.max(a.x, b.x)];
  const [y0, y1] = [Math.min(a.y, b.y), Math.max(a.y, b.y)];
  const keys: string[] = [];
  for (const o of objects) {
    o.path.subpaths.forEach((s, sub) =>
      s.anchors.forEach(({ p }, idx) => {
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) keys.push(nodeKey(o.id, { sub, idx }));
      }),
    );
  }
  return keys;
}

/** The refs of the keys, by object id, in the order given. */
export function refsByObject(keys: Iterable<string>): Map<string, AnchorRef[]> {
  const out = new Map<string, AnchorRef[]>();
  for (const key of keys) {
    const ref = keyRef(key);
    if (ref) out.set(ref.id, [...(out.get(ref.id) ?? []), { sub: ref.sub, idx: ref.idx }]);
  }
  return out;
}
