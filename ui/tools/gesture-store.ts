// The transient picture of the gesture that runs: previews, bands, drafts
// and lines a tool shows before its one commit. Everything here is dropped
// by a cancel, a tool change or a tab change; nothing here is document state.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Anchor, Path, Point } from '../model/path';
import type { Affine } from '../model/project';
import type { LiveStroke } from './freehand/freehand-tool';
import type { MessageKey } from '../messages/message-keys';

export interface BandRect {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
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
  /** The pen's path under construction and where the pointer is. */
  readonly pen: { readonly anchors: readonly Anchor[]; readonly pointer: Point | null } | null;
  /** A short word next to the pointer, in design millimetres. */
  readonly hint: { readonly at: Point; readonly key: MessageKey; readonly params?: Readonly<Record<string, number>> } | null;
  /** The freehand stroke being drawn. */
  readonly freehand: LiveStroke | null;
  /** Where the symmetry copies of a drawing preview go, besides the preview itself. */
  readonly copies: readonly Affine[];
  set(patch: Partial<Omit<GestureState, 'set' | 'clear'>>): void;
  clear(): void;
}

export type GestureStore = StoreApi<GestureState>;

const EMPTY = {
  band: null,
  drawPreview: null,
  polyline: null,
  measurement: null,
  drafts: new Map<string, Path>(),
  pen: null,
  hint: null,
  copies: [],
  freehand: null,
};

export function createGestureStore(): GestureStore {
  return createStore<GestureState>()((set) => ({
    ...EMPTY,
    set: (patch) => set(patch),
    clear: () => set({ ...EMPTY, drafts: new Map() }),
  }));
}
