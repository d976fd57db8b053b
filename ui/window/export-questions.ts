// What an export may ask the user before it writes.
import type { StoreApi } from 'zustand';
import type { StitchPlan } from '../model/plan';

export type ExportQuestion = { readonly kind: 'oversize'; readonly hoop: string };

export interface JefStopNoticeState {
  /** The notice is shown and a request waits for its answer. */
  readonly open: boolean;
  /**
   * Whether the export of `format` ("all" for every format) may go on:
   * false at once while another request waits; true at once when the
   * notice is turned off, for another format or for a plan without stops;
   * otherwise the answer the user gives.
   */
  request(format: string, plan: Pick<StitchPlan, 'stitches'>): Promise<boolean>;
  /** Closes the notice with its answer; `neverAgain` with `proceed` turns it off for good. */
  dismiss(proceed: boolean, neverAgain?: boolean): void;
}

/** The window's one notice before machine stops go into a JEF file, shared by every export road. */
export type JefStopGate = StoreApi<JefStopNoticeState>;
