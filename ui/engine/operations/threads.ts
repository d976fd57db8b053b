// Thread matching of core, as the interface calls it: the nearest catalogue
// threads for a design's colours (CIEDE2000 over CIELAB), and the colour
// facts the catalogue's colour-word search and colour order read.

import type { PaletteEntry } from '../../model/palette';
import { AnswerShapeError, type OperationTable } from './bridge';

export type HueFamily = 'red' | 'orange' | 'yellow' | 'green' | 'cyan' | 'blue' | 'purple' | 'pink' | 'brown' | 'white' | 'gray' | 'black';

export interface ThreadColorFacts {
  readonly family: HueFamily;
  /** Saturation below the colour order's threshold: sorted by lightness alone. */
  readonly neutral: boolean;
  /** floor(hue / 15); 0 for neutral colours. */
  readonly hueBucket: number;
  readonly lightness: number;
}

export interface ThreadOperations {
  /**
   * Positions in `candidates` of at most three threads nearest to the
   * colour, nearest first, ties in list order; never one of the colour's
   * own identity. Positions, so that callers keep their own entries.
   */
  threadSuggestions(colour: PaletteEntry, candidates: readonly PaletteEntry[]): number[];
  /** The same for every colour against one list, in one crossing. */
  threadSuggestionsFor(colours: readonly PaletteEntry[], candidates: readonly PaletteEntry[]): number[][];
  /** Per hex, or null for a text that is not a hex colour. */
  threadColorFacts(hexes: readonly string[]): (ThreadColorFacts | null)[];
  /** CIEDE2000 between two hex colours, null when either does not read. */
  colorDifference(a: string, b: string): number | null;
}

function positions(value: unknown): number[] {
  if (!Array.isArray(value) || value.some((i) => !Number.isInteger(i) || i < 0)) {
    throw new AnswerShapeError('thread suggestions must be positions in the candidate list');
  }
  return value as number[];
}

export const THREAD_OPERATIONS: OperationTable<ThreadOperations> = {
  threadSuggestions: { answer: positions },
  threadSuggestionsFor: {
    answer: (value) => {
      if (!Array.isArray(value)) throw new AnswerShapeError('thread suggestions must be a list per colour');
      return value.map(positions);
    },
  },
  threadColorFacts: {},
  colorDifference: {},
};
