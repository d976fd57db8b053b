// The background work of a stitch document's live blocks: design objects
// stitched by the redwork worker and applied to the front document when the
// answer comes back. One run at a time: a newer run, or the front tab
// changing, makes an older answer void.
//
//   const work = createLiveWork(host, bake);
//   await work.run({ objects, ids, stale, apply }, 'reject');
//   work.cancel();
import type { StitchDoc } from '../engine/operations/files';
import type { Diagnostic, StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';
import type { BakeObjects } from './live-redwork';

/** Work done in the worker on the front document, applied to it when it comes back. */
export interface LiveRun {
  readonly objects: readonly DesignObject[];
  /** The blocks the objects stand for: a failure names the failing one. */
  readonly ids: readonly string[];
  readonly stale: (started: StitchDoc, now: StitchDoc) => boolean;
  readonly apply: (now: StitchDoc, stitches: StitchCommand[][]) => { doc: StitchDoc; selection: readonly string[] } | null;
}

/** Who hears of a failed live run besides the store's `liveWorkError`. */
export type LiveFailures =
  /** The caller, whose command shows it: the promise rejects. */
  | 'reject'
  /** Nobody else: restitching in the background resolves false. */
  | 'keep';

export interface LiveWorkStatus {
  readonly liveWorkBusy: boolean;
  readonly liveWorkError: string | null;
  readonly liveWorkDiagnostic: Diagnostic | null;
}

/** What the work reads of and does to the stitch-file store. */
export interface LiveWorkHost {
  active(): { readonly id: string; readonly doc: StitchDoc } | null;
  edit(doc: StitchDoc): void;
  setSelection(ids: readonly string[]): void;
  status(): LiveWorkStatus;
  setStatus(change: Partial<LiveWorkStatus>): void;
}

export interface LiveWork {
  /** Runs the work on the front document: true when it changed the document. */
  run(run: LiveRun, failures: LiveFailures): Promise<boolean>;
  /** Voids the running work: it was for a document no longer shown. */
  cancel(): void;
}

// What the worker said about where it failed; failures without one carry none.
function diagnosticOf(error: unknown): Diagnostic | null {
  const diagnostic = error instanceof Error ? (error as Error & { diagnostic?: Diagnostic }).diagnostic : undefined;
  return diagnostic ?? null;
}

export function createLiveWork(host: LiveWorkHost, bake: BakeObjects): LiveWork {
  let current: { serial: number; abort: AbortController } | null = null;
  let serial = 0;
  const start = () => {
    current?.abort.abort();
    current = { serial: ++serial, abort: new AbortController() };
    host.setStatus({ liveWorkBusy: true, liveWorkError: null, liveWorkDiagnostic: null });
    return current;
  };
  const isCurrent = (work: { serial: number }) => current?.serial === work.serial;
  return {
    cancel: () => {
      current?.abort.abort();
      current = null;
      serial++;
      const status = host.status();
      if (status.liveWorkBusy || status.liveWorkError !== null) host.setStatus({ liveWorkBusy: false, liveWorkError: null, liveWorkDiagnostic: null });
    },
    run: async (run, failures) => {
      const tab = host.active();
      if (!tab) return false;
      const work = start();
      try {
        const stitches = await bake(run.objects, work.abort.signal, run.ids);
        const now = host.active();
        if (!isCurrent(work) || now?.id !== tab.id) return false;
        if (run.stale(tab.doc, now.doc)) {
          host.setStatus({ liveWorkError: 'stale' });
          return false;
        }
        const result = run.apply(now.doc, stitches);
        if (!result || result.doc === now.doc) return false;
        host.edit(result.doc);
        host.setSelection(result.selection);
        return true;
      } catch (error) {
        // A run that a newer one replaced reports nothing: its document moved on.
        if (!isCurrent(work) || work.abort.signal.aborted) return false;
        host.setStatus({ liveWorkError: error instanceof Error ? error.message : String(error), liveWorkDiagnostic: diagnosticOf(error) });
        if (failures === 'reject') throw error;
        return false;
      } finally {
        if (isCurrent(work)) {
          current = null;
          host.setStatus({ liveWorkBusy: false });
        }
      }
    },
  };
}
