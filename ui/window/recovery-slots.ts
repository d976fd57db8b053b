// The slots of the window's session storage, and what the window's parts
// may do with it; where the texts live is the recovery storage's business
// (documents/recovery-storage.ts).
export const recoverySlots = ['hemforge.autosave', 'hemforge.autosave.active', 'hemforge.stitchSession', 'hemforge:recent'] as const;
export type RecoverySlot = (typeof recoverySlots)[number];

/** The session storage as the window's parts use it. */
export interface RecoveryStorage {
  getItem(slot: RecoverySlot): string | null;
  setItem(slot: RecoverySlot, text: string): void;
  removeItem(slot: RecoverySlot): void;
}
