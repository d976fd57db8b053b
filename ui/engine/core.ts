// The one door to the WebAssembly core. Nothing else in the interface imports
// the Emscripten loader: every call, every conversion between core's raw
// values and the interface's records, and every error translation sits here.
//
// On the page:
//   const core = await loadCore();
//   const polylines = core.flattenPath(path, 0.1);
// In a worker, with the module the page compiled and posted:
//   const core = await loadCoreFromModule(module);
// Under Node (tests), where the loader cannot fetch file URLs:
//   const core = await loadCoreFromBytes(readFileSync(wasmFile));

import createTessarynCore, {
  type CoreFailure,
  type RawFlattenResult,
  type RecordOperation,
  type TessarynCoreModule,
} from '../../build/wasm/tessaryn-core.mjs';
import coreWasmUrl from '../../build/wasm/tessaryn-core.wasm?url';
import type { PaletteEntry } from '../model/palette';
import type { Path, Point, Polyline } from '../model/path';
import type { Diagnostic } from '../model/plan';
import type { DesignObject, Hoop, PositionCompensation, Project } from '../model/project';
import type { IthParams, StitchParams } from '../model/stitch-params';
import type { CoreBridge } from './operations/bridge';
import { createFileOperations, type FileOperations } from './operations/files';
import { createFillOperations, type FillOperations } from './operations/fill';
import { createGeometryOperations, type GeometryOperations } from './operations/geometry';
import { createMachineOperations, type MachineOperations } from './operations/machine';
import { createPlanOperations, type PlanOperations } from './operations/plan';
import { createRoutingOperations, type RoutingOperations } from './operations/routing';
import { type EncodedCall, RecordWire, RecordWireError } from './records';

/**
 * A failure reported by core, or met while loading or calling it.
 * Core names its own stages; the facade adds "load" (compiling or starting
 * the module), "abort" (the module trapped or threw) and "facade" (core
 * answered in a shape this facade does not know).
 */
export class CoreError extends Error {
  override readonly name = 'CoreError';
  readonly stage: string;

  constructor(message: string, stage: string) {
    super(message);
    this.stage = stage;
  }
}

/**
 * A failure of the stitch engine: its message (often a message key) and
 * the diagnostic naming stage, object and key for the failure panel.
 */
export class CalculationError extends Error {
  override readonly name = 'CalculationError';
  readonly diagnostic: Diagnostic;

  constructor(message: string, diagnostic: Diagnostic, options?: { cause?: unknown }) {
    super(message, options);
    this.diagnostic = diagnostic;
  }
}

/**
 * The model's operations, computed by core. Records go in as they are and
 * come back normalised; a record core leaves unchanged comes back as the
 * very same object, at every level (project, objects, each object, …).
 * Validators throw a plain Error with their English message at the first
 * fault.
 */
export interface ModelOperations {
  validateStitchParams(raw: unknown, context: string): StitchParams;
  validateThreadColor(raw: unknown, fallbackId?: string): PaletteEntry;
  validateIthParams(raw: unknown): IthParams;
  validateDesignObject(raw: unknown, index: number): DesignObject;
  normalizeProject(raw: unknown, fallbackName?: string): Project;
  newProject(settings?: { readonly defaultPalette?: readonly PaletteEntry[]; readonly defaultHoop?: Hoop }): Project;
  normalizeRecentColors(list: readonly unknown[]): string[];
  rememberRecentColors(before: Project, after: Project): Project;
  designNameFor(storedName: unknown, fileBaseName: string): string;
  fileBaseName(path: string): string;
  objectDisplayColor(object: DesignObject, palette: readonly PaletteEntry[]): string;
  colorIdentityKey(entry: PaletteEntry): string;
  sameColor(a: PaletteEntry, b: PaletteEntry): boolean;
  threadLabel(entry: PaletteEntry): string;
  hasThreadIdentity(entry: PaletteEntry): boolean;
  mergePalette(palette: readonly PaletteEntry[], additions: readonly unknown[]): PaletteEntry[];
  usedColorIds(project: Project): string[];
  replacePalette(project: Project, palette: readonly unknown[], replacements?: Readonly<Record<string, string>>): Project;
  relativeLuminance(hex: string): number | null;
  contrastVariant(hex: string, theme: 'light' | 'dark'): 'light' | 'dark';
  reverseWidthProfile(params: StitchParams): StitchParams;
  satinReach(params: StitchParams): number;
  /** "M x y L … Z" per outline ring of a profiled satin, or null without a usable profile. */
  satinOutlinePathText(path: Path, params: StitchParams): string | null;
  clampSatinWidth(widthMm: number): number;
  defaultStitchParams(mode: string): StitchParams;
  isRetiredTurnStyle(turnStyle: unknown): boolean;
  withoutTurnStyle(params: StitchParams): StitchParams;
  validatePositionCompensation(raw: unknown): PositionCompensation;
  pruneIthReferences(project: Project): Project;
  removeIthReferences(project: Project, ids: readonly string[]): Project;
  dropIthReferencesOfRemovedObjects(before: Project, after: Project): Project;
  remapIthReferences(params: IthParams, idMap: Readonly<Record<string, string>>): IthParams;
  expandIthMotifReferences(project: Project, split: Readonly<Record<string, readonly string[]>>): Project;
  objectGradient(object: DesignObject): unknown;
  isGradientPrimary(object: DesignObject): boolean;
  isGradientPartner(object: DesignObject): boolean;
  withoutGradient(object: DesignObject): DesignObject;
  /** The partner object of a gradient fill (null without a gradient). */
  makeGradientPartner(object: DesignObject, existing?: DesignObject | null): DesignObject | null;
  sanitizeDiagnostic(raw: unknown): Diagnostic | null;
  randomUuid(): string;
}

export type ModelOperationName = keyof ModelOperations;

const MODEL_OPERATIONS: readonly ModelOperationName[] = [
  'validateStitchParams', 'validateThreadColor', 'validateIthParams', 'validateDesignObject',
  'normalizeProject', 'newProject', 'normalizeRecentColors', 'rememberRecentColors',
  'designNameFor', 'fileBaseName', 'objectDisplayColor', 'colorIdentityKey', 'sameColor',
  'threadLabel', 'hasThreadIdentity', 'mergePalette', 'usedColorIds', 'replacePalette',
  'relativeLuminance', 'contrastVariant', 'reverseWidthProfile', 'satinReach', 'satinOutlinePathText',
  'clampSatinWidth',
  'defaultStitchParams', 'isRetiredTurnStyle', 'withoutTurnStyle', 'validatePositionCompensation',
  'pruneIthReferences', 'removeIthReferences', 'dropIthReferencesOfRemovedObjects',
  'remapIthReferences', 'expandIthMotifReferences', 'objectGradient', 'isGradientPrimary',
  'isGradientPartner', 'withoutGradient', 'makeGradientPartner', 'sanitizeDiagnostic', 'randomUuid',
];

/** A loaded core instance. Its calls are synchronous and run on the caller's thread. */
export interface Core
  extends ModelOperations,
    GeometryOperations,
    RoutingOperations,
    FileOperations,
    PlanOperations,
    MachineOperations,
    FillOperations {
  readonly version: string;
  flattenPath(path: Path, tolerance: number): Polyline[];
  pathKey(path: Path): string;
  /**
   * Tests only: "sequence" makes new ids count up from
   * 00000000-0000-4000-8000-000000000001; "random" restores random ids.
   */
  useUuidSource(kind: 'sequence' | 'random'): void;
  /** The number core knows a record by, or undefined before it crossed. */
  recordNumber(record: object): number | undefined;
}

let pageModule: Promise<WebAssembly.Module> | undefined;
let realmCore: Promise<Core> | undefined;

/**
 * Compiles the module served with the interface, once per realm. Workers
 * receive the result instead of compiling again (a compiled module may be
 * posted to them).
 */
export function compileCoreModule(): Promise<WebAssembly.Module> {
  if (!pageModule) {
    pageModule = compileFromUrl(coreWasmUrl).catch((error: unknown) => {
      pageModule = undefined; // a later call may try the fetch again
      throw asCoreError(error, 'load');
    });
  }
  return pageModule;
}

/** This realm's one core instance, compiled from the served module. */
export function loadCore(): Promise<Core> {
  if (!realmCore) {
    realmCore = compileCoreModule()
      .then(loadCoreFromModule)
      .catch((error: unknown) => {
        realmCore = undefined;
        throw error;
      });
  }
  return realmCore;
}

/** A new core instance of an already compiled module. */
export async function loadCoreFromModule(module: WebAssembly.Module): Promise<Core> {
  // The loader's own promise never settles when instantiation fails inside
  // this hook, so that failure is raced against it.
  let failInstantiation: (error: unknown) => void = () => {};
  const instantiationFailed = new Promise<never>((_, reject) => {
    failInstantiation = reject;
  });
  try {
    const raw = await Promise.race([
      createTessarynCore({
        instantiateWasm(imports, receiveInstance) {
          WebAssembly.instantiate(module, imports)
            .then((instance) => receiveInstance(instance, module))
            .catch(failInstantiation);
          return {};
        },
      }),
      instantiationFailed,
    ]);
    return wrapCore(raw);
  } catch (error) {
    throw asCoreError(error, 'load');
  }
}

/** A new core instance from the module's bytes. */
export async function loadCoreFromBytes(bytes: BufferSource): Promise<Core> {
  let module: WebAssembly.Module;
  try {
    module = await WebAssembly.compile(bytes);
  } catch (error) {
    throw asCoreError(error, 'load');
  }
  return loadCoreFromModule(module);
}

async function compileFromUrl(url: string): Promise<WebAssembly.Module> {
  const response = await fetch(url, { credentials: 'same-origin' });
  if (!response.ok) {
    throw new CoreError(`${url} answered ${response.status}`, 'load');
  }
  // compileStreaming refuses a response not labelled application/wasm, even
  // when its bytes are fine; such a server still gets the slower path.
  if (typeof WebAssembly.compileStreaming === 'function' && isWasmResponse(response)) {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

function isWasmResponse(response: Response): boolean {
  const type = response.headers.get('content-type') ?? '';
  return type.split(';')[0]!.trim().toLowerCase() === 'application/wasm';
}

function wrapCore(raw: TessarynCoreModule): Core {
  // After a trap or an escaped C++ exception the instance's memory may be
  // half-updated (an allocator in mid-operation), so it is not called again.
  let stopped: CoreError | undefined;
  function call<T>(body: () => T): T {
    if (stopped) throw stopped;
    try {
      return body();
    } catch (error) {
      stopped = new CoreError(`core stopped: ${describe(error)}`, 'abort');
      throw stopped;
    }
  }

  const wire = new RecordWire();
  function callRecords(name: ModelOperationName, args: readonly unknown[]): unknown {
    const request = wire.encodeCall(args);
    const operation = raw[name] as RecordOperation;
    const answerText = call(() => operation(request.text));
    return answerOf(answerText, request, wire);
  }
  const model = Object.fromEntries(
    MODEL_OPERATIONS.map((name) => [name, (...args: unknown[]) => callRecords(name, args)]),
  ) as unknown as ModelOperations;
  // The other parts' operations go through the one exported entry.
  const bridge: CoreBridge = {
    callRecords(name, args) {
      const request = wire.encodeCall(args);
      const answerText = call(() => raw.callOperation(name, request.text));
      return answerOf(answerText, request, wire);
    },
    raw,
    guard: call,
  };

  return {
    ...model,
    ...createGeometryOperations(bridge),
    ...createRoutingOperations(bridge),
    ...createFileOperations(bridge),
    ...createPlanOperations(bridge),
    ...createMachineOperations(bridge),
    ...createFillOperations(bridge),
    useUuidSource(kind) {
      if (!call(() => raw.useUuidSource(kind))) throw new CoreError(`unknown id source ${kind}`, 'facade');
    },
    recordNumber: (record) => wire.numberOf(record),
    version: call(() => raw.coreVersion()),
    flattenPath(path, tolerance) {
      const result = call(() => raw.flattenPath(toCoreJson(path), tolerance));
      return toPolylines(succeeded(result));
    },
    pathKey(path) {
      return succeeded(call(() => raw.pathKey(toCoreJson(path)))).key;
    },
  };
}

/**
 * JSON text of a record for core. JSON.stringify writes -0 as "0", and core's
 * JSON reader takes a bare "-0" for the integer 0, yet keys and geometry keep
 * the sign of zero: negative zero goes out as "-0.0".
 */
function toCoreJson(value: unknown): string {
  return writeJson(value) ?? 'null';
}

function writeJson(value: unknown): string | undefined {
  if (typeof value === 'number') return Object.is(value, -0) ? '-0.0' : JSON.stringify(value);
  if (value === null || typeof value !== 'object') return JSON.stringify(value);
  if (Array.isArray(value)) return `[${value.map((item) => writeJson(item) ?? 'null').join(',')}]`;
  const members: string[] = [];
  for (const [key, item] of Object.entries(value)) {
    const text = writeJson(item);
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  }
  return `{${members.join(',')}}`;
}

interface RecordAnswerError {
  readonly message: string;
  readonly stage: string;
  readonly objectIndex?: number;
  readonly diagnostic?: Diagnostic;
}

type RecordAnswer = { readonly ok: true; readonly value: unknown } | { readonly ok: false; readonly error: RecordAnswerError };

function answerOf(text: string, request: EncodedCall, wire: RecordWire): unknown {
  let answer: RecordAnswer;
  try {
    answer = JSON.parse(text) as RecordAnswer;
  } catch (error) {
    throw new CoreError(`core answered text that is not JSON: ${describe(error)}`, 'facade');
  }
  if (!answer.ok) throw errorOfAnswer(answer.error);
  try {
    return wire.decodeAnswer(answer.value, request);
  } catch (error) {
    if (error instanceof RecordWireError) throw new CoreError(error.message, 'facade');
    throw error;
  }
}

/**
 * Validators fail with a plain Error carrying their English message;
 * engine failures with a diagnostic become CalculationError; faults of the
 * crossing itself are CoreError.
 */
function errorOfAnswer(error: RecordAnswerError): Error {
  if (error.stage === 'facade') return new CoreError(error.message, 'facade');
  if (error.diagnostic) return new CalculationError(error.message, error.diagnostic);
  return new Error(error.message);
}

function succeeded<T extends { readonly ok: true }>(result: T | CoreFailure): T {
  if (result.ok) return result;
  const { message, stage } = result.error;
  throw new CoreError(message, stage);
}

function toPolylines(result: Extract<RawFlattenResult, { ok: true }>): Polyline[] {
  const { closed, counts, coords } = result;
  const total = counts.reduce((sum, n) => sum + n, 0);
  if (closed.length !== counts.length || coords.length !== total * 2) {
    throw new CoreError(
      `flattenPath answered ${counts.length} counts, ${closed.length} flags and ${coords.length} coordinates`,
      'facade',
    );
  }
  const polylines: Polyline[] = [];
  let at = 0;
  for (let i = 0; i < counts.length; i++) {
    const points: Point[] = new Array(counts[i]!);
    for (let k = 0; k < points.length; k++, at += 2) {
      points[k] = { x: coords[at]!, y: coords[at + 1]! };
    }
    polylines.push({ closed: closed[i] !== 0, points });
  }
  return polylines;
}

function asCoreError(error: unknown, stage: string): CoreError {
  return error instanceof CoreError ? error : new CoreError(describe(error), stage);
}

function describe(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  // Emscripten throws bare numbers (exception pointers) and strings.
  return String(error);
}
