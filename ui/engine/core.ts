// The one door to the WebAssembly core. Nothing else in the interface imports
// the Emscripten loader: every call goes through the module's `call` here,
// and every failure becomes one of the interface's error classes here.
//
// On the page:
//   const core = await loadCore();
//   const polylines = core.flattenPath(path, 0.1);
// In a worker, with the module the page compiled and posted:
//   const core = await loadCoreFromModule(module);
// Under Node (tests), where the loader cannot fetch file URLs:
//   const core = await loadCoreFromBytes(readFileSync(wasmFile));

import createTessarynCore, { type CoreAnswer, type TessarynCoreModule } from '../../build/wasm/tessaryn-core.mjs';
import coreWasmUrl from '../../build/wasm/tessaryn-core.wasm?url';
import type { Diagnostic } from '../model/plan';
import { ARRANGEMENT_OPERATIONS, type ArrangementOperations } from './operations/arrangement';
import { AnswerShapeError, type Operation, type OperationTable, bindOperations } from './operations/bridge';
import { APPLIQUE_OPERATIONS, type AppliqueOperations } from './operations/applique';
import { CACHE_OPERATIONS, type CacheOperations } from './operations/caches';
import { FILE_OPERATIONS, type FileOperations } from './operations/files';
import { FILL_OPERATIONS, type FillOperations } from './operations/fill';
import { GEOMETRY_OPERATIONS, type GeometryOperations } from './operations/geometry';
import { ITH_OPERATIONS, type IthOperations } from './operations/ith';
import { JOB_OPERATIONS, type JobOperations } from './operations/jobs';
import { MACHINE_OPERATIONS, type MachineOperations } from './operations/machine';
import { BLOCK_EDIT_OPERATIONS, type BlockEditOperations } from './operations/block-edits';
import { MODEL_OPERATIONS, type ModelOperations } from './operations/model';
import { PLAN_OPERATIONS, type PlanOperations } from './operations/plan';
import { PREVIEW_OPERATIONS, type PreviewOperations } from './operations/preview';
import { QUILT_OPERATIONS, type QuiltOperations } from './operations/quilt';
import { ROUTING_OPERATIONS, type RoutingOperations } from './operations/routing';
import { NODE_OPERATIONS, type NodeOperations } from './operations/nodes';
import { SATIN_OPERATIONS, type SatinOperations } from './operations/satin';
import { SNAP_OPERATIONS, type SnapOperations } from './operations/snapping';
import { THREAD_OPERATIONS, type ThreadOperations } from './operations/threads';
import { WORKLOAD_OPERATIONS, type WorkloadOperations } from './operations/workload';
import { VECTOR_OPERATIONS, type VectorOperations } from './operations/vector';
import { STROKE_OPERATIONS, type StrokeOperations } from './operations/stroke';
import { type EncodedCall, RecordWire, RecordWireError } from './records';
import { renewingDoor } from './renewing-door';

export type { CoreAnswer, CoreBuffer } from '../../build/wasm/tessaryn-core.mjs';
export type { ModelOperationName, ModelOperations } from './operations/model';

/**
 * A failure reported by core, or met while loading or calling it.
 * Core names its own stages; the facade adds "load" (compiling or starting
 * the module), "abort" (the module trapped or threw) and "facade" (core
 * answered in a shape this facade does not know, or a call that does not
 * fit the operation).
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

/** Every operation of core, on the page and in a worker alike. */
export interface CoreOperations
  extends ModelOperations,
    GeometryOperations,
    NodeOperations,
    RoutingOperations,
    FileOperations,
    PlanOperations,
    MachineOperations,
    BlockEditOperations,
    FillOperations,
    SatinOperations,
    QuiltOperations,
    AppliqueOperations,
    IthOperations,
    CacheOperations,
    ArrangementOperations,
    JobOperations,
    SnapOperations,
    PreviewOperations,
    WorkloadOperations,
    VectorOperations,
    StrokeOperations,
    ThreadOperations {}

export type CoreOperationName = keyof CoreOperations;

export const CORE_OPERATIONS: OperationTable<CoreOperations> = {
  ...MODEL_OPERATIONS,
  ...GEOMETRY_OPERATIONS,
  ...NODE_OPERATIONS,
  ...ROUTING_OPERATIONS,
  ...FILE_OPERATIONS,
  ...PLAN_OPERATIONS,
  ...MACHINE_OPERATIONS,
  ...BLOCK_EDIT_OPERATIONS,
  ...FILL_OPERATIONS,
  ...SATIN_OPERATIONS,
  ...QUILT_OPERATIONS,
  ...APPLIQUE_OPERATIONS,
  ...ITH_OPERATIONS,
  ...CACHE_OPERATIONS,
  ...ARRANGEMENT_OPERATIONS,
  ...JOB_OPERATIONS,
  ...SNAP_OPERATIONS,
  ...PREVIEW_OPERATIONS,
  ...WORKLOAD_OPERATIONS,
  ...VECTOR_OPERATIONS,
  ...STROKE_OPERATIONS,
  ...THREAD_OPERATIONS,
};

/** A loaded core instance. Its calls are synchronous and run on the caller's thread. */
export interface Core extends CoreOperations {
  readonly version: string;
  /** The number core knows a record by, or undefined before it crossed. */
  recordNumber(record: object): number | undefined;
}

/**
 * The module's `call` of one instance, as an engine worker hands requests
 * to it. After a trap the instance is not called again: every later call
 * throws the CoreError of stage "abort".
 */
export interface CoreDoor {
  readonly version: string;
  call(name: string, request: string, buffers: readonly ArrayBufferView[]): CoreAnswer;
  /** Whether the instance answers no more: it trapped, or its memory ran out. */
  stopped?(): boolean;
  /** Which instance answers now, for a door that replaces a stopped one; records cross anew to each. */
  instance?(): number;
  /** The size of the instance's memory in bytes (it grows and never shrinks). */
  memoryBytes?(): number;
}

/** The error of core's error shape {message, stage, objectIndex?, diagnostic?}. */
export interface CoreErrorValue {
  readonly message: string;
  readonly stage: string;
  readonly objectIndex?: number;
  readonly diagnostic?: Diagnostic;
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

/**
 * This realm's one core, compiled from the served module. Its instance is
 * replaced when it stops (`renewingDoor`), so that one file too large for
 * memory does not leave every later call to fail.
 */
export function loadCore(): Promise<Core> {
  if (!realmCore) {
    realmCore = compileCoreModule()
      .then(loadRenewingCore)
      .catch((error: unknown) => {
        realmCore = undefined;
        throw error;
      });
  }
  return realmCore;
}

/** A new core instance of an already compiled module. */
export async function loadCoreFromModule(module: WebAssembly.Module): Promise<Core> {
  return coreOf(await loadCoreDoor(module));
}

/** A core over instances of `module`, each replaced by a new one when it stops. */
export async function loadRenewingCore(module: WebAssembly.Module): Promise<Core> {
  return coreOf(renewingDoor(await loadCoreDoor(module), () => loadCoreDoor(module)));
}

/** A new instance's door alone: an engine worker hands requests straight to it. */
export async function loadCoreDoor(module: WebAssembly.Module): Promise<CoreDoor> {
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
    return doorOf(raw);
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

/** The door of one started instance (exported for tests, which stand in for the module). */
export function doorOf(raw: TessarynCoreModule): CoreDoor {
  // After a trap or an escaped C++ exception the instance's memory may be
  // half-updated (an allocator in mid-operation), so it is not called again.
  // Nor after an allocation failed: its memory stays at the size it grew to,
  // where the next large reading fails too.
  let stopped: CoreError | undefined;
  function guard<T>(body: () => T): T {
    if (stopped) throw stopped;
    try {
      return body();
    } catch (error) {
      stopped = new CoreError(`core stopped: ${describe(error)}`, 'abort');
      throw stopped;
    }
  }
  return {
    version: guard(() => raw.coreVersion()),
    call: (name, request, buffers) =>
      guard(() => {
        const answer = raw.call(name, request, buffers);
        if (!answer.ok && isOutOfMemory(answer.error)) stopped = new CoreError('core stopped: out of memory', 'abort');
        return answer;
      }),
    stopped: () => stopped !== undefined,
    memoryBytes: () => raw.HEAP8?.buffer.byteLength ?? 0,
  };
}

// The facade's answer when an allocation failed (std::bad_alloc).
function isOutOfMemory(errorText: string): boolean {
  if (!errorText.includes('out of memory')) return false;
  try {
    const error = JSON.parse(errorText) as Partial<CoreErrorValue>;
    return error.stage === 'facade' && error.message === 'out of memory';
  } catch {
    return false;
  }
}

/** The operations of one instance's door, through a wire of their own (benchmarks wrap the door to time core alone). */
export function coreOf(door: CoreDoor): Core {
  let wire = new RecordWire();
  let instance = door.instance?.() ?? 0;
  const run = (name: string, operation: Operation, args: readonly unknown[]): unknown => {
    if ((door.instance?.() ?? 0) !== instance) {
      // A new instance has been sent none of the records the old one knew.
      wire = new RecordWire();
      instance = door.instance?.() ?? 0;
    }
    const request = encodeOperation(wire, operation, args);
    return resultOf(door.call(operation.core ?? name, request.text, request.buffers), request, wire, operation);
  };
  return {
    ...bindOperations(CORE_OPERATIONS, run),
    version: door.version,
    recordNumber: (record) => wire.numberOf(record),
  };
}

/** The request of one operation in `wire`'s form; the operation's own argument errors throw here. */
export function encodeOperation(wire: RecordWire, operation: Operation, args: readonly unknown[]): EncodedCall {
  const coreArgs = operation.request ? (operation.request as (...a: readonly unknown[]) => readonly unknown[])(...args) : args;
  return wire.encodeCall(coreArgs);
}

/**
 * The operation's result from core's answer to `request`, decoded with the
 * wire that encoded it; a failure throws as its error class.
 */
export function resultOf(answer: CoreAnswer, request: EncodedCall, wire: RecordWire, operation: Operation): unknown {
  if (!answer.ok) throw errorOfCore(parseAnswer(answer.error) as CoreErrorValue, operation);
  try {
    const value = wire.decodeAnswer(parseAnswer(answer.value), request, answer.buffers);
    return operation.answer ? operation.answer(value) : value;
  } catch (error) {
    if (error instanceof RecordWireError || error instanceof AnswerShapeError) {
      throw new CoreError(error.message, 'facade');
    }
    throw error;
  }
}

function parseAnswer(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new CoreError(`core answered text that is not JSON: ${describe(error)}`, 'facade');
  }
}

/**
 * The error class of a failure in core's error shape. Faults of the
 * crossing itself (stage "facade", or any stage of an operation whose
 * failures are all CoreErrors) are CoreError; engine failures with a
 * diagnostic become CalculationError; validators fail with a plain Error
 * carrying their English message, which the operation's part may re-class.
 */
export function errorOfCore(error: CoreErrorValue, operation: Operation = {}): Error {
  if (error.stage === 'facade' || operation.failures === 'core-error') return new CoreError(error.message, error.stage);
  if (error.diagnostic) return new CalculationError(error.message, error.diagnostic);
  const plain = new Error(error.message);
  return operation.refine ? operation.refine(plain) : plain;
}

export function asCoreError(error: unknown, stage: string): CoreError {
  return error instanceof CoreError ? error : new CoreError(describe(error), stage);
}

function describe(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  // Emscripten throws bare numbers (exception pointers) and strings.
  return String(error);
}
