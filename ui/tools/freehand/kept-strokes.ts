// Finished freehand strokes whose live stitches stay on screen until the
// stitch picture draws the objects they became, so a stroke never blinks
// out between its release and the picture's next plan.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Affine } from '../../model/project';

export interface KeptStroke {
  readonly id: number;
  readonly runs: readonly Float64Array[];
  readonly colour: string;
  /** Where the runs are repeated: the symmetry copies' transforms, besides the stroke itself. */
  readonly placements: readonly Affine[];
  /** The new object's id and its symmetry copies' ids. */
  readonly requiredIds: readonly string[];
}

export interface KeptStrokesState {
  readonly strokes: readonly KeptStroke[];
  keep(stroke: Omit<KeptStroke, 'id'>): void;
  /** Drops every stroke whose objects are all in the picture's list (ids joined by line breaks). */
  dropListed(pictureIds: string): void;
  clear(): void;
}

export type KeptStrokes = StoreApi<KeptStrokesState>;

let strokeNumber = 0;

export function createKeptStrokes(): KeptStrokes {
  return createStore<KeptStrokesState>()((set, get) => ({
    strokes: [],
    keep: (stroke) => set({ strokes: [...get().strokes, { ...stroke, id: ++strokeNumber }] }),
    dropListed: (pictureIds) => {
      const listed = new Set(pictureIds.split('\n'));
      const left = get().strokes.filter((s) => !s.requiredIds.every((id) => listed.has(id)));
      if (left.length !== get().strokes.length) set({ strokes: left });
    },
    clear: () => {
      if (get().strokes.length > 0) set({ strokes: [] });
    },
  }));
}

const byEditor = new WeakMap<object, KeptStrokes>();

/** The kept strokes of one editor: its freehand tool adds them, its canvas draws and drops them. */
export function keptStrokesFor(editor: object): KeptStrokes {
  let store = byEditor.get(editor);
  if (!store) {
    store = createKeptStrokes();
    byEditor.set(editor, store);
  }
  return store;
}
