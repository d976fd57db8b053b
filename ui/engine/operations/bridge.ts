// How each part's operations reach core. A part declares a table: for every
// method of its interface, the operation of core that runs it, how its
// arguments go in and how its answer reads. core.ts binds the tables to the
// page's own core instance (synchronous calls) and engine-client.ts to an
// engine worker's (the same answers, as promises), so a method answers alike
// on the page and in a worker. Nothing in this folder sees the module.
//
//   const FILL: OperationTable<FillOperations> = {
//     fillObjectStitches: {
//       request: (object, options) => [object, options ?? null],
//       answer: (value) => toRuns((value as { runs: unknown }).runs),
//     },
//   };

// What every method of a part's interface is.
export type Method = (...args: never[]) => unknown;

/** One method of a part, as core runs it. */
export interface Operation<F extends Method = Method> {
  /** The name of core's operation; by default the method's own. */
  readonly core?: string;
  /**
   * The arguments core receives, by default the method's own. Typed arrays
   * among them cross as attachments beside the text; may throw the
   * method's own argument errors before anything crosses.
   */
  readonly request?: (...args: Parameters<F>) => readonly unknown[];
  /**
   * The method's result from core's answer, by default the answer itself.
   * Typed arrays stand in it where core attached them. An answer of the
   * wrong shape throws AnswerShapeError.
   */
  readonly answer?: (value: unknown) => ReturnType<F>;
  /**
   * "core-error": every failure is a CoreError with core's stage (readers
   * of paths, whose faults are faults of the crossing). By default
   * validators' messages are plain Errors and engine failures
   * CalculationErrors, see errorOfCore in core.ts.
   */
  readonly failures?: 'core-error';
  /** A plain failure re-classed by the part (a symmetry key becomes SymmetryError). */
  readonly refine?: (error: Error) => Error;
  /**
   * "moved": the typed arrays of the request are made for the call, so a
   * worker receives them moved rather than copied. By default they are the
   * caller's own and are copied.
   */
  readonly attachments?: 'moved';
  /**
   * "first-argument": the result is kept for as long as the first argument
   * (a record) lives. "first-argument-and-text": kept as long, one result
   * for each JSON text of the other arguments (small records such as a
   * hoop or a view), for an operation that many parts of the page ask
   * about the same objects in one showing.
   */
  readonly cache?: 'first-argument' | 'first-argument-and-text';
}

/** A part's methods, each as core runs it. */
export type OperationTable<T> = { readonly [K in keyof T]: T[K] extends Method ? Operation<T[K]> : never };

/** Runs one operation: the page's core answers at once, a worker with a promise. */
export type OperationRunner = (name: string, operation: Operation, args: readonly unknown[]) => unknown;

/** An answer of core that does not have the shape its operation reads. */
export class AnswerShapeError extends Error {
  override readonly name = 'AnswerShapeError';
}

/** The table's methods, each running through `run`. */
export function bindOperations<T>(table: OperationTable<T>, run: OperationRunner): T {
  const methods: Record<string, (...args: unknown[]) => unknown> = {};
  for (const [name, operation] of Object.entries(table) as [string, Operation][]) {
    const call = (...args: unknown[]) => run(name, operation, args);
    methods[name] =
      operation.cache === 'first-argument' ? cachedByFirstArgument(call) : operation.cache === 'first-argument-and-text' ? cachedByArguments(call) : call;
  }
  return methods as T;
}

// JSON would write -0 as 0 and NaN or an infinity as null, which core may
// read otherwise.
const keepNumbers = (_key: string, value: unknown) =>
  typeof value === 'number' && (Object.is(value, -0) || !Number.isFinite(value)) ? `\u0000${Object.is(value, -0) ? '-0' : String(value)}` : value;

/** How many texts of the other arguments one first argument keeps results for. */
const TEXTS_PER_RECORD = 8;

function cachedByArguments(call: (...args: unknown[]) => unknown): (...args: unknown[]) => unknown {
  const results = new WeakMap<object, Map<string, unknown>>();
  return (...args) => {
    const record = args[0];
    if (record === null || typeof record !== 'object') return call(...args);
    const text = JSON.stringify(args.slice(1), keepNumbers);
    const kept = results.get(record);
    if (kept?.has(text)) return kept.get(text);
    const result = call(...args);
    // Promises are not kept: a worker that fails now may answer later.
    if (result instanceof Promise) return result;
    const texts = kept ?? new Map<string, unknown>();
    if (texts.size >= TEXTS_PER_RECORD) texts.delete(texts.keys().next().value!);
    texts.set(text, result);
    results.set(record, texts);
    return result;
  };
}

function cachedByFirstArgument(call: (...args: unknown[]) => unknown): (...args: unknown[]) => unknown {
  const results = new WeakMap<object, unknown>();
  return (...args) => {
    const key = args[0];
    if (key === null || typeof key !== 'object') return call(...args);
    if (results.has(key)) return results.get(key);
    const result = call(...args);
    results.set(key, result);
    // A worker that fails now may answer later: a failure is not kept.
    if (result instanceof Promise) result.catch(() => results.delete(key));
    return result;
  };
}
