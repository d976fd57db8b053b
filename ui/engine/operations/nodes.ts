// The node tool's edits of anchors and handles, and the anchors a dragged
// node snaps to, as core computes them. An edit answers a new path, or null
// where it cannot apply; the path given is never changed.
import type { Path, Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { OperationTable } from './bridge';

/** An anchor of a path: its subpath and its index there. */
export interface AnchorRef {
  readonly sub: number;
  readonly idx: number;
}

export type HandleSide = 'in' | 'out';

export interface PathHit {
  readonly sub: number;
  readonly segment: number;
  readonly t: number;
  readonly point: Point;
  readonly distance: number;
}

export interface SnapHit {
  /** "<object id>:<subpath>:<anchor>", or "extra:<n>" for the n-th extra target. */
  readonly key: string;
  readonly p: Point;
  readonly smooth: boolean;
}

export interface NodeOperations {
  moveNodes(path: Path, refs: readonly AnchorRef[], delta: Point): Path;
  deleteNodes(path: Path, refs: readonly AnchorRef[]): Path | null;
  /** With `alt` the anchor becomes a corner; on a smooth anchor `shift` mirrors the other handle, else it keeps its length. */
  moveHandle(path: Path, ref: AnchorRef, side: HandleSide, point: Point, alt: boolean, shift: boolean): Path | null;
  toggleSmooth(path: Path, ref: AnchorRef): Path | null;
  insertNode(path: Path, sub: number, segment: number, t: number): Path | null;
  closeAtEnd(path: Path, ref: AnchorRef): Path | null;
  openAtNode(path: Path, ref: AnchorRef): Path | null;
  nearestOnPath(path: Path, point: Point, samples?: number): PathHit | null;
  /**
   * The nearest snap target within the radius: the extra points first, then
   * the anchors of every shown object that is not excluded and no stitch-font
   * letter. Core keeps the index while `objects` is the same record, so pass
   * the project's own list (and the same excluded list) every frame.
   */
  nodeSnapNearest(
    objects: readonly DesignObject[],
    excludedIds: readonly string[],
    extras: readonly Point[],
    point: Point,
    radius: number,
  ): SnapHit | null;
}

export const NODE_OPERATIONS: OperationTable<NodeOperations> = {
  moveNodes: {},
  deleteNodes: {},
  moveHandle: {},
  toggleSmooth: {},
  insertNode: {},
  closeAtEnd: {},
  openAtNode: {},
  nearestOnPath: { request: (path, point, samples) => [path, point, samples ?? 32] },
  nodeSnapNearest: {},
};
