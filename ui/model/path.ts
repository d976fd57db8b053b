// Vector paths as the design model stores them: immutable plain JSON, which
// crosses into core as it is. Coordinates are millimetres, y pointing down.

export interface Point {
  readonly x: number;
  readonly y: number;
}

/** An axis-aligned box in millimetres. */
export interface Box {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

export interface Anchor {
  readonly p: Point;
  /** Absolute control point of the segment arriving at `p`; null keeps that side straight. */
  readonly hIn: Point | null;
  /** Absolute control point of the segment leaving `p`. */
  readonly hOut: Point | null;
  /** Editing hint only (the editor keeps both handles collinear); no effect on geometry. */
  readonly smooth: boolean;
}

export interface Subpath {
  readonly closed: boolean;
  readonly anchors: readonly Anchor[];
}

export interface Path {
  readonly subpaths: readonly Subpath[];
}

/** A flattened subpath. When closed, the last point joins the first, which is not repeated. */
export interface Polyline {
  readonly closed: boolean;
  readonly points: readonly Point[];
}
