// What the node selection offers besides the commands that are always
// there: a new start point for the object.
import type { AnchorRef } from '../../engine/operations/nodes';
import type { DesignObject } from '../../model/project';

/**
 * Whether the object may start at the anchor. A redwork line may start at
 * any anchor but its current first; any other path at a closed subpath's
 * anchor other than its first, or at an open subpath's last anchor (which
 * turns the line round).
 */
export function offersStartAt(object: DesignObject, ref: AnchorRef): boolean {
  const sub = object.path.subpaths[ref.sub];
  if (!sub || ref.idx < 0 || ref.idx >= sub.anchors.length) return false;
  const redwork = object.params.mode === 'running' && object.params.route === 'redwork';
  if (redwork && (ref.sub !== 0 || ref.idx !== 0)) return true;
  return sub.closed ? ref.idx !== 0 : ref.idx === sub.anchors.length - 1;
}

