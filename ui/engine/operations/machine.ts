// The machine-file writers and readers of core, as the interface calls them.
// Files cross as Uint8Array attachments, plans in their packed form
// (coordinates and command codes as typed arrays beside the thread order).

import type { StitchCommandName, StitchPlan } from '../../model/plan';
import type { OperationTable } from './bridge';
import type { StitchBlock } from './files';

/** The seven formats in export order. */
export const MACHINE_FORMATS = ['dst', 'exp', 'pes', 'jef', 'vp3', 'xxx', 'tap'] as const;
export type MachineFormat = (typeof MACHINE_FORMATS)[number];
/** The formats that open as plans. */
export type StitchFileFormat = 'exp' | 'dst' | 'pes' | 'jef' | 'tap';

/** A plan as the writers read it; VP3 refuses plans that need explicit jumps. */
export type MachinePlan = Pick<StitchPlan, 'stitches' | 'threadOrder'> & {
  readonly requiresExplicitJumps?: boolean;
};

export interface MachineOperations {
  /**
   * The file of one format: "dst", "exp", "jef", "vp3", "xxx", "tap", any
   * other name PES. Throws the writer's English message, or the key
   * "ith.error.zipVp3" for a VP3 of a plan that needs explicit jumps.
   */
  machineFileBytes(format: string, plan: MachinePlan, designName: string): Uint8Array;
  /** The ".inf" thread list beside an EXP. */
  writeInfSidecar(plan: MachinePlan): Uint8Array;
  /** The ".bmp" picture beside an EXP from RGBA pixels, rows from the top. */
  writeBmpPreview(rgba: Uint8Array, width: number, height: number): Uint8Array;
  /**
   * A machine file as a plan in millimetres; inf is the ".inf" beside an EXP,
   * DST or TAP. Throws "Unsupported stitch file: " + name and the readers'
   * own messages.
   */
  openStitchFile(name: string, bytes: Uint8Array, inf?: Uint8Array | null, machineSpeedSpm?: number): StitchPlan;
  stitchFormatFromName(name: string): StitchFileFormat | null;
  /**
   * A VP3 or XXX file our writers made, read back as openStitchFile reads the
   * other formats, to check an export; these formats are written only.
   */
  readBackStitchFile(format: 'vp3' | 'xxx', bytes: Uint8Array): StitchPlan;
  /** A plan read from a machine file cut into a stitch document's colour blocks, each with a new id. */
  planToBlocks(plan: MachinePlan): StitchBlock[];
  /** The visible blocks with stitches joined into one plan, with one "end" after the last. */
  blocksToPlan(blocks: readonly StitchBlock[], machineSpeedSpm?: number): StitchPlan;
  /** Per block, the index in `blocksToPlan`'s plan of its first command; −1 for a block left out. */
  blockPlanStarts(blocks: readonly StitchBlock[]): number[];
  /**
   * One block's commands scaled about the centre, each run of stitches then
   * thinned and cut so that no stitch becomes longer than the block's
   * longest (at least 5 mm) and none needlessly short.
   */
  scaleStitches(stitches: StitchBlock['stitches'], fx: number, fy: number, center: { readonly x: number; readonly y: number }): StitchBlock['stitches'];
  /** The box over every command of the blocks, their stitch count and their thread between consecutive stitches. */
  blockFigures(blocks: readonly StitchBlock['stitches'][]): BlockFigures;
  /** One block's commands moved, turned about the centre, or scaled and resampled as scaleStitches does. */
  transformStitches(stitches: StitchBlock['stitches'], transform: StitchTransform): StitchBlock['stitches'];
  /** The index of the block whose needle position lies nearest the point within 5 mm; null when none does. */
  blockAtPoint(blocks: readonly StitchBlock['stitches'][], point: { readonly x: number; readonly y: number }): number | null;
  /** The indices, in order, of the blocks with a stitch inside the rectangle (edges included). */
  blocksInRect(blocks: readonly StitchBlock['stitches'][], rect: { readonly minX: number; readonly minY: number; readonly maxX: number; readonly maxY: number }): number[];
}

/** A move, a turn (radians, y down) or a scale of a block's stitches. */
export type StitchTransform =
  | { readonly kind: 'move'; readonly dx: number; readonly dy: number }
  | { readonly kind: 'rotate'; readonly ang: number; readonly center: { readonly x: number; readonly y: number } }
  | { readonly kind: 'scale'; readonly fx: number; readonly fy: number; readonly center: { readonly x: number; readonly y: number } };

export interface BlockFigures {
  /** False when the blocks hold no command: the box means nothing then. */
  readonly hasPoints: boolean;
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
  readonly stitchCount: number;
  readonly threadMm: number;
}

// Core's command codes, in the order of its StitchCmd.
const COMMAND_NAMES: readonly StitchCommandName[] = ['stitch', 'jump', 'trim', 'colorChange', 'stop', 'end'];
const COMMAND_CODES = new Map(COMMAND_NAMES.map((name, code) => [name, code]));

function pack(plan: MachinePlan): [Float64Array, Uint8Array, MachinePlan['threadOrder']] {
  const n = plan.stitches.length;
  const coords = new Float64Array(2 * n);
  const cmds = new Uint8Array(n);
  for (let k = 0; k < n; k++) {
    const c = plan.stitches[k]!;
    coords[2 * k] = c.x;
    coords[2 * k + 1] = c.y;
    // An unknown name goes as 255, which core refuses with its message.
    cmds[k] = COMMAND_CODES.get(c.cmd) ?? 255;
  }
  return [coords, cmds, plan.threadOrder];
}

interface OpenedPlan {
  readonly coords: Float64Array;
  readonly cmds: Uint8Array;
  readonly threadOrder: StitchPlan['threadOrder'];
  readonly stats: StitchPlan['stats'];
}

function unpack(answer: unknown): StitchPlan {
  const { coords, cmds, threadOrder, stats } = answer as OpenedPlan;
  const stitches = new Array<StitchPlan['stitches'][number]>(cmds.length);
  for (let k = 0; k < cmds.length; k++) {
    stitches[k] = { x: coords[2 * k]!, y: coords[2 * k + 1]!, cmd: COMMAND_NAMES[cmds[k]!]! };
  }
  return { stitches, threadOrder, stopHints: [], stats };
}

export function packCommands(stitches: StitchBlock['stitches']): [Float64Array, Uint8Array] {
  const [coords, cmds] = pack({ stitches, threadOrder: [] });
  return [coords, cmds];
}

export function unpackCommands(answer: unknown): StitchBlock['stitches'] {
  const { coords, cmds } = answer as { coords: Float64Array; cmds: Uint8Array };
  return Array.from(cmds, (code, k) => ({ x: coords[2 * k]!, y: coords[2 * k + 1]!, cmd: COMMAND_NAMES[code]! }));
}

// The blocks end to end, with the index each starts at.
export function packBlocks(blocks: readonly StitchBlock['stitches'][]): [Float64Array, Uint8Array, Uint32Array] {
  const starts = new Uint32Array(blocks.length);
  let at = 0;
  blocks.forEach((block, k) => {
    starts[k] = at;
    at += block.length;
  });
  const [coords, cmds] = packCommands(blocks.flat());
  return [coords, cmds, starts];
}

const bytesOf = (value: unknown) => (value as { bytes: Uint8Array }).bytes;

/** The largest machine file core opens. */
export const MAX_STITCH_FILE_BYTES = 32 * 1024 * 1024;

export const MACHINE_OPERATIONS: OperationTable<MachineOperations> = {
  machineFileBytes: {
    request: (format, plan, designName) => [format, ...pack(plan), plan.requiresExplicitJumps === true, designName],
    answer: bytesOf,
    attachments: 'moved',
  },
  writeInfSidecar: { request: (plan) => pack(plan), answer: bytesOf, attachments: 'moved' },
  // The pixels and the file bytes stay the caller's: a worker gets copies.
  writeBmpPreview: { answer: bytesOf },
  openStitchFile: {
    request: (name, bytes, inf = null, machineSpeedSpm = 600) => {
      // Core's bound (kMaxStitchFileBytes), met before the bytes are copied into the module.
      if (bytes.length > MAX_STITCH_FILE_BYTES) throw new Error(`Stitch file too large (more than 32 MiB): ${name}`);
      return [name, bytes, inf ?? null, machineSpeedSpm];
    },
    answer: unpack,
  },
  stitchFormatFromName: {},
  readBackStitchFile: { answer: unpack },
  planToBlocks: { request: (plan) => pack(plan) },
  blocksToPlan: { request: (blocks, machineSpeedSpm = 600) => [blocks, machineSpeedSpm], answer: unpack },
  blockPlanStarts: {},
  scaleStitches: { request: (stitches, fx, fy, center) => [...packCommands(stitches), fx, fy, center.x, center.y], answer: unpackCommands, attachments: 'moved' },
  blockFigures: { request: (blocks) => packBlocks(blocks), attachments: 'moved' },
  transformStitches: {
    // Only the fields the kind reads: a keep-density flag or a name rides along in callers' records.
    request: (stitches, t) => [
      ...packCommands(stitches),
      t.kind === 'move' ? { kind: t.kind, dx: t.dx, dy: t.dy } : t.kind === 'rotate' ? { kind: t.kind, ang: t.ang, center: t.center } : { kind: t.kind, fx: t.fx, fy: t.fy, center: t.center },
    ],
    answer: unpackCommands,
    attachments: 'moved',
  },
  blockAtPoint: { request: (blocks, point) => [...packBlocks(blocks), point.x, point.y], attachments: 'moved' },
  blocksInRect: { request: (blocks, r) => [...packBlocks(blocks), r.minX, r.minY, r.maxX, r.maxY], attachments: 'moved' },
};
