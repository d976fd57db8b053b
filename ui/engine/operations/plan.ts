// The stitch planner operations of core, as the interface calls them.
//
// A plan comes back packed: its fields and owner table as a record, its
// commands as two typed arrays attached to the same answer; unpacking here
// only rebuilds the command list. Owner ranges are bound to the identity of
// the plan value they describe, so a copy of a plan has none until they are
// attached again.

import type { DesignObject, Hoop, ManualHoop, Project } from '../../model/project';
import type { BadAngle } from '../../model/settings/defaults';
import type { Box, Point } from '../../model/path';
import type { HoopCell, MultiHoopFrame, MultiHoopView } from '../../model/multi-hoop';
import type {
  CheckMessage,
  CompileOptions,
  OwnerRange,
  PackedPlan,
  SettingsSnapshot,
  StitchCommand,
  StitchCommandName,
  StitchPlan,
} from '../../model/plan';
import type { OperationTable } from './bridge';

export interface PlanOperations {
  /**
   * The project's stitch plan with its owner ranges attached (read them with
   * ownerRanges). Engine failures throw CalculationError with the failing
   * object and stage; a project that does not validate throws its message.
   */
  compileProjectPlan(project: Project, options?: CompileOptions, snap?: Partial<SettingsSnapshot>): StitchPlan;
  /** The same plan in its transfer form, for posting to another realm. */
  compileProjectPlanPacked(
    project: Project,
    options?: CompileOptions,
    snap?: Partial<SettingsSnapshot>,
  ): PackedPlan;
  /** The plan as core writes it in JSON, with its owner table beside it. */
  compileProjectPlanRecords(
    project: Project,
    options?: CompileOptions,
    snap?: Partial<SettingsSnapshot>,
  ): { readonly plan: StitchPlan; readonly ownerRanges: readonly OwnerRange[] };
  /** The five settings joined by "|", part of every cache and job key. */
  settingsKey(snap: Partial<SettingsSnapshot>): string;
  /** The project's position compensation is switched on. */
  isCompensationEnabled(project: Project): boolean;
  /** The key the compile refuses compensation with ("position.error.multihoop"), or null. */
  compensationRefusal(project: Project, multiHoop: boolean): { readonly key: string } | null;
  /**
   * The design checks' findings in check order. Without a plan core compiles
   * one with tie stitches; a plan given must carry its owner ranges. Throws
   * what the compile throws, and "ith.error.unavailable" first.
   */
  analyzeDesign(
    project: Project,
    badAngle?: BadAngle | null,
    plan?: StitchPlan | null,
    snap?: Partial<SettingsSnapshot>,
  ): readonly CheckMessage[];
  /**
   * The route optimiser's best order of the object ids, with the travel of
   * the order before and after; throws what a candidate's compile throws.
   */
  optimizeObjectOrder(project: Project, snap?: Partial<SettingsSnapshot>): OrderOptimization;
  /** The object ids grouped by colour, the layering kept. */
  sortObjectsByColor(project: Project): { readonly order: readonly string[]; readonly changed: boolean };
  /** The hoop positions of a multi-hoop layout; none while multi-hoop is off. */
  multiHoopCells(objects: readonly DesignObject[], hoop: Hoop, manualHoops: readonly ManualHoop[], view: MultiHoopView): HoopCell[];
  /** What each hooping stitches, ordered by its first object; throws "fonts.hoopWhole" for a letter no hoop holds. */
  splitIntoHoops(
    objects: readonly DesignObject[],
    cells: readonly HoopCell[],
    hoopOverlapMm: number,
    stitchOverlapMm: number,
    keepWhole: boolean,
    groupsWhole: boolean,
  ): MultiHoopFrame[];
  /** The objects moved into the hoop's own frame: the cell's centre at the origin, turned by its `rot`. */
  frameToHoop(objects: readonly DesignObject[], cell: HoopCell): DesignObject[];
  countObjectsOutsideHoops(objects: readonly DesignObject[], cells: readonly HoopCell[]): number;
  /** A 6 mm running cross marked as registration, with a new id. */
  registrationMark(at: Point, colorId: string, size?: number): DesignObject;
  /** The smallest hoop holding the bounds with `margin` mm around, else the largest, else the padded bounds. */
  hoopSizeFor(bounds: Box, hoops: readonly HoopSize[], margin?: number): HoopSize;
  /** One free hoop per group of the design; overlapping groups share one while it fits. */
  autoFreeHoops(objects: readonly DesignObject[], hoops: readonly HoopSize[], margin?: number): HoopCell[];
  /** The next registration mark on a grid seam, clear of the existing marks; null without a seam. */
  gridRegistrationPoint(cells: readonly HoopCell[], marks: readonly Point[], design: Box): Point | null;
  /** Marks for free hoops in stitching order, and the hoops (1-based) still short of two shared or with them too close. */
  placeRegistrationMarks(cells: readonly HoopCell[], obstacles: readonly Box[], marks: readonly Point[], size?: number): MarkPlacement;
}

export interface MarkPlacement {
  readonly points: readonly Point[];
  readonly unresolved: readonly number[];
  readonly tight: readonly number[];
}

export interface HoopSize {
  readonly w: number;
  readonly h: number;
}


export interface TravelFigures {
  readonly travelMm: number;
  readonly trims: number;
}

export interface OrderOptimization {
  readonly order: readonly string[];
  readonly changed: boolean;
  /** The layering repair alone changed the order. */
  readonly repaired: boolean;
  readonly before: TravelFigures;
  readonly after: TravelFigures;
}

const COMMAND_NAMES: readonly StitchCommandName[] = ['stitch', 'jump', 'trim', 'colorChange', 'stop', 'end'];

const owners = new WeakMap<StitchPlan, readonly OwnerRange[]>();

/** Binds an owner table to this very plan value. */
export function attachOwnerRanges(plan: StitchPlan, ranges: readonly OwnerRange[]): void {
  owners.set(plan, ranges);
}

/** The owner table of the plan value; empty when none is bound. */
export function ownerRanges(plan: StitchPlan): readonly OwnerRange[] {
  return owners.get(plan) ?? [];
}

/** The plan with its commands rebuilt and its owner ranges attached when present. */
export function unpackStitchPlan(packed: PackedPlan): StitchPlan {
  const { xy, commands, meta } = packed;
  if (xy.length !== commands.length * 2) {
    throw new Error(`invalid packed plan: ${commands.length} commands but ${xy.length} coordinates`);
  }
  const stitches: StitchCommand[] = new Array(commands.length);
  for (let i = 0; i < commands.length; i++) {
    const cmd = COMMAND_NAMES[commands[i]!];
    if (cmd === undefined) throw new Error(`invalid packed plan: command code ${commands[i]}`);
    stitches[i] = { x: xy[2 * i]!, y: xy[2 * i + 1]!, cmd };
  }
  const plan: StitchPlan = { stitches, ...meta };
  if (packed.owners.length > 0) attachOwnerRanges(plan, packed.owners);
  return plan;
}

const COMMAND_CODES = new Map(COMMAND_NAMES.map((name, code) => [name, code]));

/** The plan in its transfer form, with the owner ranges bound to it. */
export function packStitchPlan(plan: StitchPlan): PackedPlan {
  const { stitches, ...meta } = plan;
  const xy = new Float64Array(stitches.length * 2);
  const commands = new Uint8Array(stitches.length);
  stitches.forEach((c, i) => {
    xy[2 * i] = c.x;
    xy[2 * i + 1] = c.y;
    // An unknown name goes as 255, which core refuses with its message.
    commands[i] = COMMAND_CODES.get(c.cmd) ?? 255;
  });
  return { xy, commands, meta, owners: ownerRanges(plan) };
}

function packedOf(value: unknown): PackedPlan {
  const { xy, commands, meta, owners: ranges } = value as PackedPlan;
  return { xy, commands, meta, owners: ranges };
}

// Options left out cross as empty records, which core reads as defaults.
const compileRequest = (project: Project, options: CompileOptions = {}, snap: Partial<SettingsSnapshot> = {}) => [
  project,
  options,
  snap,
];

export const PLAN_OPERATIONS: OperationTable<PlanOperations> = {
  compileProjectPlan: {
    core: 'compileProjectPlanPacked',
    request: compileRequest,
    answer: (value) => unpackStitchPlan(packedOf(value)),
  },
  compileProjectPlanPacked: { request: compileRequest, answer: packedOf },
  compileProjectPlanRecords: { core: 'compileProjectPlan', request: compileRequest },
  settingsKey: {},
  isCompensationEnabled: {},
  compensationRefusal: {},
  analyzeDesign: {
    request: (project, badAngle = null, plan = null, snap = {}) => [
      project,
      badAngle,
      plan === null ? null : packStitchPlan(plan),
      snap,
    ],
    attachments: 'moved',
  },
  optimizeObjectOrder: { request: (project, snap = {}) => [project, snap] },
  sortObjectsByColor: {},
  multiHoopCells: { cache: 'first-argument-and-text' },
  splitIntoHoops: {},
  frameToHoop: {},
  countObjectsOutsideHoops: {},
  registrationMark: { request: (at, colorId, size = 6) => [at, colorId, size] },
  hoopSizeFor: { request: (bounds, hoops, margin = 6) => [bounds, hoops, margin] },
  autoFreeHoops: { request: (objects, hoops, margin = 6) => [objects, hoops, margin] },
  gridRegistrationPoint: {},
  placeRegistrationMarks: { request: (cells, obstacles, marks, size = 6) => [cells, obstacles, marks, size] },
};
