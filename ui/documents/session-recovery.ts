// The start-up of a window's documents: begin the recovery session, bring
// the tabs of the last session back, move the texts older versions left in
// local storage, resolve the satin styles the first drawing needs, and only
// then start the two autosaves. The editor is shown once it reports back.
//
//   const stop = startSessionRecovery(target, {
//     onRestored: (restored) => showEditor(restored),   // restored: tabs came back
//     onFailed: () => offerRetry(),
//     onLevel: (level, cause) => warnAboutAutosave(level, cause),
//   });
import { afterNextPaint } from '../host/after-next-paint';
import type { Path } from '../model/path';
import type { DesignObject } from '../model/project';
import { type ResolvedSatinStyle, satinStyleCache } from '../engine/satin-styles';
import { type AutosaveLevel, startAutosave, startStitchSessionAutosave } from './autosave';
import type { DocumentWindow } from '../window/document-window';
import type { LegacyReaders } from './recovery-storage';
import type { createSessionRestore } from './session-restore';

export interface SatinStyleRequest {
  readonly path: Path;
  readonly style: string | undefined;
}

/** A submitted job: its answer and a way to let go of it. */
export interface SatinStylesJob {
  readonly promise: Promise<readonly ResolvedSatinStyle[]>;
  release(): void;
}

export interface SessionRecoveryParts {
  beginRecovery(onWriteFailure: (error: unknown) => void): Promise<void>;
  migrateLegacySlots(readers: LegacyReaders): Promise<void>;
  readonly restore: ReturnType<typeof createSessionRestore>;
  /** The stitch worker's "satin-styles" job of the satin objects (`requestSatinStyles`); skipped when absent. */
  readonly resolveSatinStyles?: (objects: readonly DesignObject[]) => SatinStylesJob;
  /** Waits for the start-up screen to be painted; answers the cancel function. */
  readonly afterPaint?: (callback: () => void) => () => void;
}

export interface SessionRecoveryCallbacks {
  onRestored(restored: boolean): void;
  onFailed(error: unknown): void;
  /** `cause`: the host's failure, when a recovery write failed. */
  onLevel(level: AutosaveLevel, cause?: unknown): void;
}

function visibleSatinObjects(target: DocumentWindow) {
  if (target.stitchFiles.getState().activeId !== null) return [];
  return target.editor.getState().project.objects.filter((object) => object.visible && object.params.mode === 'satin');
}

export function startSessionRecovery(
  target: DocumentWindow,
  parts: SessionRecoveryParts,
  callbacks: SessionRecoveryCallbacks,
): () => void {
  let stopped = false;
  let job: SatinStylesJob | null = null;
  const stops: (() => void)[] = [];

  const resolveSatinStyles = async () => {
    const satin = visibleSatinObjects(target);
    if (satin.length === 0 || !parts.resolveSatinStyles) return;
    const requests = satin.map((object) => ({ path: object.path, style: (object.params as { style?: string }).style }));
    job = parts.resolveSatinStyles(satin);
    const styles = await job.promise;
    if (stopped) return;
    if (styles.length !== requests.length) throw new Error('incomplete satin styles');
    requests.forEach((request, i) => satinStyleCache.store(request.path, request.style, styles[i]!));
  };

  const run = async () => {
    try {
      await parts.beginRecovery((error) => {
        if (!stopped) callbacks.onLevel('failed', error);
      });
      if (stopped) return;
      const restored = parts.restore.restoreAutosave(target);
      parts.restore.restoreStitchSession(target);
      await parts.migrateLegacySlots(target.core);
      if (stopped) return;
      await resolveSatinStyles();
      if (stopped) return;
      stops.push(startAutosave(target, callbacks.onLevel), startStitchSessionAutosave(target));
      callbacks.onRestored(restored);
    } catch (error) {
      if (!stopped) callbacks.onFailed(error);
    }
  };

  const cancelWait = (parts.afterPaint ?? afterNextPaint)(() => void run());
  return () => {
    stopped = true;
    cancelWait();
    job?.release();
    for (const stop of stops) stop();
  };
}
