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
  type TessarynCoreModule,
} from '../../build/wasm/tessaryn-core.mjs';
import coreWasmUrl from '../../build/wasm/tessaryn-core.wasm?url';
import type { Path, Point, Polyline } from '../model/path';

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

/** A loaded core instance. Its calls are synchronous and run on the caller's thread. */
export interface Core {
  readonly version: string;
  flattenPath(path: Path, tolerance: number): Polyline[];
  pathKey(path: Path): string;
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

  return {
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
