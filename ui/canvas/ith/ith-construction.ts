// The worker's construction lines of a selected in-the-hoop object: seam
// runs, the cutting outline, the fix line and the envelope's folds. Results
// are kept per path record under the request's key (a few keys per path),
// so selecting an object again shows them at once; a request still running
// is released when the object or its key changes.
import { useEffect, useReducer } from 'react';
import { CalculationError } from '../../engine/core';
import { JobCancelled, type JobHandle } from '../../engine/job-scheduler';
import { requestIthCut, requestIthEnvelope, requestIthFront, requestIthSeam } from '../../engine/stitch-job-requests';
import type { Path, Point } from '../../model/path';
import type { IthParams } from '../../model/stitch-params';

export interface IthRuns {
  readonly lines: readonly (readonly Point[])[];
  /** The message key when the worker refused; the lines are then empty. */
  readonly error?: string;
}

export interface IthFolds {
  readonly folds: readonly (readonly Point[])[];
  /** An envelope has exactly two folds; anything else is shown but reported. */
  readonly invalid: boolean;
}

/** A part is the newest answer for the path; while its own key waits it is listed as pending. */
export interface IthConstruction {
  readonly seam?: IthRuns;
  readonly cut?: IthRuns;
  readonly front?: IthRuns;
  readonly folds?: IthFolds;
  /** Which parts are asked for and still running. */
  readonly pending: ReadonlySet<Part>;
}

type Part = 'seam' | 'cut' | 'front' | 'folds';
type Answer = IthRuns | IthFolds;

export const KEYS_PER_PATH = 8;
const results = new WeakMap<Path, Map<string, Answer>>();
// The newest answer of each part per path, shown faded while a changed key waits.
const latest = new WeakMap<Path, Map<Part, Answer>>();

function remember(path: Path, part: Part, key: string, answer: Answer) {
  const newest = latest.get(path) ?? new Map<Part, Answer>();
  newest.set(part, answer);
  latest.set(path, newest);
  const kept = results.get(path) ?? new Map<string, Answer>();
  kept.delete(key);
  if (kept.size >= KEYS_PER_PATH) kept.delete(kept.keys().next().value!);
  kept.set(key, answer);
  results.set(path, kept);
}

const recalled = (path: Path, key: string): Answer | undefined => results.get(path)?.get(key);

interface Request {
  readonly part: Part;
  readonly key: string;
  submit(): JobHandle;
  read(value: unknown): Answer;
  failed(error: unknown): Answer;
}

const errorKey = (error: unknown): string | undefined => {
  const key = error instanceof CalculationError ? error.diagnostic.messageKey ?? error.message : undefined;
  return key?.startsWith('ith.error.') ? key : undefined;
};

const ringsOf = (value: unknown) => ({ lines: (value as { rings: Point[][] }).rings });

/** What the overlay asks the worker for, each with the key its answer is kept under. */
export function constructionRequests(path: Path, params: IthParams): Request[] {
  const seams = params.steps.filter((step) => step.kind === 'seam').map((step) => step.useOpenings !== false);
  const requests: Request[] = [
    {
      part: 'seam',
      key: `seam:${JSON.stringify([params.kind, params.openings, params.stitchLenMm, params.passes, seams])}`,
      submit: () => requestIthSeam(path, params),
      read: (value) => ({ lines: value as Point[][] }),
      failed: (error) => ({ lines: [], error: errorKey(error) ?? 'ith.error.opening' }),
    },
    {
      part: 'cut',
      key: `cut:${params.allowanceMm}`,
      submit: () => requestIthCut(path, params),
      read: ringsOf,
      failed: () => ({ lines: [], error: 'invalid' }),
    },
  ];
  if (params.frontSeamOffsetMm > 0) {
    requests.push({
      part: 'front',
      key: `front:${params.frontSeamOffsetMm}`,
      submit: () => requestIthFront(path, params),
      read: ringsOf,
      failed: () => ({ lines: [], error: 'invalid' }),
    });
  }
  if (params.kind === 'envelope') {
    requests.push({
      part: 'folds',
      key: `envelope:${JSON.stringify([params.envelope ?? null, params.allowanceMm])}`,
      submit: () => requestIthEnvelope(path, params),
      read: (value) => ({ folds: value as Point[][], invalid: (value as Point[][]).length !== 2 }),
      failed: () => ({ folds: [], invalid: true }),
    });
  }
  return requests;
}

/** What is known now of the construction of `params` on `path`. */
export function ithConstructionOf(path: Path, params: IthParams, requests = constructionRequests(path, params)): IthConstruction {
  const shown: { -readonly [P in Part]?: Answer } = {};
  const pending = new Set<Part>();
  for (const request of requests) {
    const answer = recalled(path, request.key);
    if (!answer) pending.add(request.part);
    const shownAnswer = answer ?? latest.get(path)?.get(request.part);
    if (shownAnswer) shown[request.part] = shownAnswer;
  }
  return { ...(shown as Omit<IthConstruction, 'pending'>), pending };
}

/**
 * Asks the worker for the parts not known yet; `answered` runs as each one
 * comes. The returned function releases the requests still running.
 */
export function askIthConstruction(path: Path, params: IthParams, answered: () => void): () => void {
  let live = true;
  const handles = constructionRequests(path, params)
    .filter((request) => !recalled(path, request.key))
    .map((request) => {
      const handle = request.submit();
      handle.promise
        .then(
          (value) => remember(path, request.part, request.key, request.read(value)),
          (error: unknown) => {
            if (!(error instanceof JobCancelled)) remember(path, request.part, request.key, request.failed(error));
          },
        )
        .finally(() => live && answered());
      return handle;
    });
  return () => {
    live = false;
    for (const handle of handles) handle.release();
  };
}

/** The construction of `params` on `path`, asked of the worker while `active`. */
export function useIthConstruction(path: Path, params: IthParams, active: boolean): IthConstruction {
  const [, answered] = useReducer((n: number) => n + 1, 0);
  const requests = constructionRequests(path, params);
  const keys = requests.map((request) => request.key).join('\n');
  // The keys name everything the requests depend on besides the path.
  useEffect(() => (active ? askIthConstruction(path, params, answered) : undefined), [active, path, keys]);
  return ithConstructionOf(path, params, requests);
}
