// The machine-file writers and readers of core, as the interface calls them.
// Files cross as Uint8Array through core's own exports, plans in their packed
// form (coordinates and command codes as typed arrays, threads as JSON text).

import type { StitchCommandName, StitchPlan } from '../../model/plan';
import type { CoreBridge } from './bridge';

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
}

interface RawFailure {
  readonly ok: false;
  readonly error: { readonly message: string; readonly stage: string };
}
type RawBytes = { readonly ok: true; readonly bytes: Uint8Array } | RawFailure;
type RawPlan =
  | {
      readonly ok: true;
      readonly coords: Float64Array;
      readonly cmds: Uint8Array;
      readonly threadOrder: string;
      readonly stats: string;
    }
  | RawFailure;

// The exports of core/wasm/machine_facade.cpp.
interface MachineExports {
  machineFileBytes(
    format: string,
    coords: Float64Array,
    cmds: Uint8Array,
    threadsJson: string,
    requiresExplicitJumps: boolean,
    designName: string,
  ): RawBytes;
  writeInfSidecar(coords: Float64Array, cmds: Uint8Array, threadsJson: string): RawBytes;
  writeBmpPreview(rgba: Uint8Array, width: number, height: number): RawBytes;
  openStitchFile(name: string, bytes: Uint8Array, inf: Uint8Array | null, machineSpeedSpm: number): RawPlan;
}

// Core's command codes, in the order of its StitchCmd.
const COMMAND_NAMES: readonly StitchCommandName[] = ['stitch', 'jump', 'trim', 'colorChange', 'stop', 'end'];
const COMMAND_CODES = new Map(COMMAND_NAMES.map((name, code) => [name, code]));

interface PackedPlan {
  readonly coords: Float64Array;
  readonly cmds: Uint8Array;
  readonly threads: string;
}

function pack(plan: MachinePlan): PackedPlan {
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
  return { coords, cmds, threads: JSON.stringify(plan.threadOrder) };
}

function unpack(answer: Extract<RawPlan, { ok: true }>): StitchPlan {
  const { coords, cmds } = answer;
  const stitches = new Array<StitchPlan['stitches'][number]>(cmds.length);
  for (let k = 0; k < cmds.length; k++) {
    stitches[k] = { x: coords[2 * k]!, y: coords[2 * k + 1]!, cmd: COMMAND_NAMES[cmds[k]!]! };
  }
  return {
    stitches,
    threadOrder: JSON.parse(answer.threadOrder) as StitchPlan['threadOrder'],
    stopHints: [],
    stats: JSON.parse(answer.stats) as StitchPlan['stats'],
  };
}

function succeeded<T extends { readonly ok: true }>(answer: T | RawFailure): T {
  if (answer.ok) return answer;
  throw new Error(answer.error.message);
}

export function createMachineOperations(bridge: CoreBridge): MachineOperations {
  const raw = bridge.raw as unknown as MachineExports;
  return {
    machineFileBytes(format, plan, designName) {
      const { coords, cmds, threads } = pack(plan);
      const explicitJumps = plan.requiresExplicitJumps === true;
      return succeeded(bridge.guard(() => raw.machineFileBytes(format, coords, cmds, threads, explicitJumps, designName)))
        .bytes;
    },
    writeInfSidecar(plan) {
      const { coords, cmds, threads } = pack(plan);
      return succeeded(bridge.guard(() => raw.writeInfSidecar(coords, cmds, threads))).bytes;
    },
    writeBmpPreview(rgba, width, height) {
      return succeeded(bridge.guard(() => raw.writeBmpPreview(rgba, width, height))).bytes;
    },
    openStitchFile(name, bytes, inf = null, machineSpeedSpm = 600) {
      return unpack(succeeded(bridge.guard(() => raw.openStitchFile(name, bytes, inf ?? null, machineSpeedSpm))));
    },
    stitchFormatFromName(name) {
      return bridge.callRecords('stitchFormatFromName', [name]) as StitchFileFormat | null;
    },
  };
}
