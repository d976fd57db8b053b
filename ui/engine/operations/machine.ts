// The machine-file writers and readers of core, as the interface calls them.
// Files cross as Uint8Array through core's own exports; plans go in as JSON
// text and an opened plan comes back as JSON text, parsed here once.

import type { StitchPlan } from '../../model/plan';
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
type RawPlan = { readonly ok: true; readonly plan: string } | RawFailure;

// The exports of core/wasm/machine_facade.cpp.
interface MachineExports {
  machineFileBytes(format: string, planJson: string, designName: string): RawBytes;
  writeInfSidecar(planJson: string): RawBytes;
  writeBmpPreview(rgba: Uint8Array, width: number, height: number): RawBytes;
  openStitchFile(name: string, bytes: Uint8Array, inf: Uint8Array | null, machineSpeedSpm: number): RawPlan;
}

function planJson(plan: MachinePlan): string {
  return JSON.stringify({
    stitches: plan.stitches,
    threadOrder: plan.threadOrder,
    requiresExplicitJumps: plan.requiresExplicitJumps === true,
  });
}

function succeeded<T extends { readonly ok: true }>(answer: T | RawFailure): T {
  if (answer.ok) return answer;
  throw new Error(answer.error.message);
}

export function createMachineOperations(bridge: CoreBridge): MachineOperations {
  const raw = bridge.raw as unknown as MachineExports;
  return {
    machineFileBytes(format, plan, designName) {
      return succeeded(bridge.guard(() => raw.machineFileBytes(format, planJson(plan), designName))).bytes;
    },
    writeInfSidecar(plan) {
      return succeeded(bridge.guard(() => raw.writeInfSidecar(planJson(plan)))).bytes;
    },
    writeBmpPreview(rgba, width, height) {
      return succeeded(bridge.guard(() => raw.writeBmpPreview(rgba, width, height))).bytes;
    },
    openStitchFile(name, bytes, inf = null, machineSpeedSpm = 600) {
      const answer = succeeded(bridge.guard(() => raw.openStitchFile(name, bytes, inf ?? null, machineSpeedSpm)));
      return JSON.parse(answer.plan) as StitchPlan;
    },
    stitchFormatFromName(name) {
      return bridge.callRecords('stitchFormatFromName', [name]) as StitchFileFormat | null;
    },
  };
}
