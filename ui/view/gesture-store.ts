// The transient picture of the gesture that runs: previews, bands, drafts
// and lines a tool shows before its one commit. Everything here is dropped
// by a cancel, a tool change or a tab change; nothing here is document state.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Anchor, Path, Point } from '../model/path';
import type { Affine, DesignObject } from '../model/project';
import type { IthParams, WidthProfilePoint } from '../model/stitch-params';
import type { MessageKey } from '../messages/message-keys';
import type { Guide } from '../engine/operations/snapping';
import type { ShapeSpec } from '../engine/operations/files';

export interface BandRect {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
}

/** How the selected objects are shown while a move, scale or turn runs. */
export type TransformPreview =
  | { readonly kind: 'move'; readonly dx: number; readonly dy: number; readonly alt: boolean }
  | { readonly kind: 'scale'; readonly sx: number; readonly sy: number; readonly anchor: Point }
  | { readonly kind: 'rotate'; readonly deg: number; readonly center: Point };


/** The node tool's picture: the editable paths (drafts in place), the selected node keys and the snap hit. */
export interface NodeOverlayState {
  readonly objects: readonly { readonly id: string; readonly path: Path }[];
  readonly selected: ReadonlySet<string>;
  readonly snap: Point | null;
  readonly touch: boolean;
  /** The outline stretches the selected appliqués leave without cover, by object id. */
  readonly gapMarks: ReadonlyMap<string, readonly Path[]>;
  /** While node snapping is on, the other objects' anchors a drag may snap to. */
  readonly targets?: readonly { readonly p: Point; readonly smooth: boolean }[];
}

/** The freehand stroke being drawn, smoothed as it comes. */
export interface LiveStroke {
  readonly points: readonly Point[];
  /** Samples after the smoothed points, drawn as they came. */
  readonly tail: readonly Point[];
  readonly closed: boolean;
  readonly stitch: 'running' | 'satin';
  readonly widthMm: number;
  readonly colour: string;
  /** The pen pressure's widths along an open satin stroke. */
  readonly widthProfile?: readonly WidthProfilePoint[];
  /** The satin outline of a profiled open stroke, as path data, for the plain preview. */
  readonly outline?: string;
  /** Which ends of an open satin stroke get round caps. */
  readonly caps: { readonly start: boolean; readonly end: boolean };
  /** The live stitches, while the stitch view and live calculation are on. */
  readonly runs: readonly Float64Array[] | null;
}

/** The joined part of the node tool's picture: the showings (with a dragged source in place) and the selected nodes. */
export interface JoinedNodeOverlayState {
  readonly objects: readonly {
    readonly id: string;
    readonly path: Path;
    /** Boundary segments, as "<subpath>:<segment>". */
    readonly construction: ReadonlySet<string>;
    /** Anchors on boundary segments, as "<subpath>:<anchor>". */
    readonly hidden: ReadonlySet<string>;
  }[];
  readonly selected: ReadonlySet<string>;
}

export interface GestureState {
  /** The band rectangle in design millimetres. */
  readonly band: BandRect | null;
  /** A path being drawn, in design millimetres. */
  readonly drawPreview: { readonly kind: string; readonly path: Path } | null;
  /** A polyline being drawn (knife, fill-angle line, freehand stroke). */
  readonly polyline: readonly Point[] | null;
  /** A measurement from a to b. */
  readonly measurement: { readonly a: Point; readonly b: Point } | null;
  /** Paths shown in place of objects while they are edited, by object id. */
  readonly drafts: ReadonlyMap<string, Path>;
  readonly transform: TransformPreview | null;
  /** The background image's box and turn while it is moved, scaled or turned. */
  readonly image: { readonly x: number; readonly y: number; readonly w: number; readonly h: number; readonly deg: number } | null;
  /** The grid offset while a seam is dragged, and the registration marks carried along. */
  readonly hoopGridOffset: Point | null;
  readonly markShift: { readonly ids: readonly string[]; readonly x: number; readonly y: number } | null;
  /** A free hoop being dragged: its index and how far it went. */
  readonly hoopMove: { readonly index: number; readonly d: Point } | null;
  /** What a drag snapped to (alignment, equal gaps, seams), in design millimetres. */
  readonly guides: readonly Guide[];
  /** A short text next to the pointer (size, angle), at a design point. */
  readonly sizeHint: { readonly x: number; readonly y: number; readonly text: string } | null;
  /** The pen's path under construction and where the pointer is. */
  readonly pen: { readonly anchors: readonly Anchor[]; readonly pointer: Point | null } | null;
  /** A short word next to the pointer, in design millimetres. */
  readonly hint: { readonly at: Point; readonly key: MessageKey; readonly params?: Readonly<Record<string, number>> } | null;
  /** The freehand stroke being drawn. */
  readonly freehand: LiveStroke | null;
  /** The shape record a grip drag shows, with the key of the grip being dragged. */
  readonly shapeGrip: { readonly objId: string; readonly spec: ShapeSpec; readonly key: string } | null;
  /** Where the symmetry copies of a drawing preview go, besides the preview itself. */
  readonly copies: readonly Affine[];
  /** An in-the-hoop object's openings or attachments while a handle is dragged. */
  readonly ithWorking: { readonly objectId: string; readonly params: IthParams } | null;
  /** Objects shown moved by a motion of their own while a drag runs (mirrored counterparts), by id. */
  readonly motions: ReadonlyMap<string, Affine>;
  readonly nodes: NodeOverlayState | null;
  /** The node tool's showings of connected symmetry sources. */
  readonly joinedNodes: JoinedNodeOverlayState | null;
  /** The source of a connected shape as it is being drawn or edited; the canvas previews what it joins into. */
  readonly joinedDraft: DesignObject | null;
  setJoinedDraft(draft: DesignObject | null): void;
  set(patch: Partial<Omit<GestureState, 'set' | 'clear' | 'setJoinedDraft'>>): void;
  clear(): void;
}

export type GestureStore = StoreApi<GestureState>;

const EMPTY = {
  band: null,
  drawPreview: null,
  polyline: null,
  measurement: null,
  drafts: new Map<string, Path>(),
  transform: null,
  image: null,
  hoopGridOffset: null,
  markShift: null,
  hoopMove: null,
  guides: [],
  sizeHint: null,
  pen: null,
  hint: null,
  copies: [],
  freehand: null,
  ithWorking: null,
  motions: new Map<string, Affine>(),
  nodes: null,
  joinedNodes: null,
  shapeGrip: null,
  joinedDraft: null,
};

export function createGestureStore(): GestureStore {
  return createStore<GestureState>()((set) => ({
    ...EMPTY,
    set: (patch) => set(patch),
    setJoinedDraft: (joinedDraft) => set({ joinedDraft }),
    clear: () => set({ ...EMPTY, drafts: new Map(), guides: [], motions: new Map() }),
  }));
}
