// Interim session restore of the editor root: there are no crash-recovery
// slots yet, so nothing comes back and the storage reports no warning.

export interface SessionRestoreResult {
  /** Number of design tabs that came back. */
  restoredTabs: number;
  /** "failed" or another level when the recovery storage could not keep everything. */
  storageWarning: string | null;
}

export async function startSessionRestore(): Promise<SessionRestoreResult> {
  return { restoredTabs: 0, storageWarning: null };
}
