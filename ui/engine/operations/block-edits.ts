// Core's block edits of stitch documents: joining blocks, cutting them at
// their jumps, the trim before a jump, runs of one colour and the order of
// a sort by colour. Commands cross packed, as the machine operations send
// them.
import type { PaletteEntry } from '../../model/palette';
import type { SettingsSnapshot } from '../../model/plan';
import type { DesignObject } from '../../model/project';
import type { OperationTable } from './bridge';
import type { StitchBlock } from './files';
import { packBlocks, packCommands, unpackCommands } from './machine';

type Commands = StitchBlock['stitches'];

/** The block a piece of stitches was cut from: its colour's id and its name ("" for none). */
export interface PieceOwner {
  readonly colorId: string;
  readonly name: string;
}

/** A design object that stitches like a piece of plain stitches, with the stitches it gives alone. */
export interface RecognisedPiece {
  readonly object: DesignObject;
  readonly stitches: Commands;
}

export interface BlockEditOperations {
  /** The blocks' commands in order, with a trim and (unless a block begins with one) a jump at each join. */
  joinStitchBlocks(blocks: readonly Commands[]): Commands;
  /** [begin, end) of each piece of the block cut before every jump that follows another command; stitchless pieces left out. */
  jumpPieces(stitches: Commands): [number, number][];
  /**
   * At a jump (index at least 1): the trims right before it removed, or one
   * put in; shift is where the jump moved by. Null for any other command.
   */
  toggleTrimBefore(stitches: Commands, at: number): { stitches: Commands; shift: number } | null;
  /** Runs of at least two neighbouring visible blocks of the same colour. */
  sameColorRuns(colors: readonly PaletteEntry[], hidden: readonly boolean[]): { first: number; count: number }[];
  /** The indices in the text order of the lower-cased hex texts; ties keep their order. */
  colorSortOrder(hexes: readonly string[]): number[];
  /**
   * A new palette for blocks of these colours: each block's new colour, or
   * null to keep its own. Throws "invalid palette ids", "invalid
   * replacement", "used colour needs replacement" or the validator's message.
   */
  applyBlockPalette(
    colors: readonly PaletteEntry[],
    oldPalette: readonly PaletteEntry[],
    newPalette: readonly unknown[],
    replacements: Readonly<Record<string, string>>,
  ): { palette: PaletteEntry[]; colors: (PaletteEntry | null)[] };
  /**
   * The running line or fill one jump-free piece of plain stitches was sewn
   * as, stitched with the settings; null when it is neither or stitches to
   * nothing. A scale reshapes the object about (cx, cy) before it is stitched.
   */
  recogniseStitchPiece(
    stitches: Commands,
    owner: PieceOwner,
    snap: SettingsSnapshot,
    scale?: { readonly fx: number; readonly fy: number; readonly cx: number; readonly cy: number },
  ): RecognisedPiece | null;
}

export const BLOCK_EDIT_OPERATIONS: OperationTable<BlockEditOperations> = {
  joinStitchBlocks: { request: (blocks) => packBlocks(blocks), answer: unpackCommands, attachments: 'moved' },
  jumpPieces: { request: (stitches) => packCommands(stitches), attachments: 'moved' },
  toggleTrimBefore: {
    request: (stitches, at) => [...packCommands(stitches), at],
    answer: (answer) => {
      if (answer === null) return null;
      return { stitches: unpackCommands(answer), shift: (answer as { shift: number }).shift };
    },
    attachments: 'moved',
  },
  sameColorRuns: {},
  colorSortOrder: {},
  applyBlockPalette: {},
  recogniseStitchPiece: {
    request: (stitches, owner, snap, scale) => [...packCommands(stitches), owner, snap, scale ?? null],
    answer: (answer) => {
      if (answer === null) return null;
      return { object: (answer as { object: DesignObject }).object, stitches: unpackCommands(answer) };
    },
    attachments: 'moved',
  },
};
