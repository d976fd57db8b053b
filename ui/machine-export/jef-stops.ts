// When an export asks the JEF stop notice first: machines that read JEF can
// merge neighbouring blocks of one thread colour and so skip a machine stop.
import type { MachineFormat } from '../engine/operations/machine';
import type { StitchPlan } from '../model/plan';

export type ExportFormatChoice = MachineFormat | 'all';

export interface JefStopQuestion {
  /** The JEF stop notice for a plan with stops written as `format`; true to go on with the export. */
  confirmJefStops(plan: StitchPlan, format: ExportFormatChoice): Promise<boolean>;
}

export const planHasStop = (plan: StitchPlan) => plan.stitches.some((command) => command.cmd === 'stop');

/** True without asking unless the format is JEF (or all) and the plan stops. */
export async function jefNoticeAllows(parts: JefStopQuestion, format: ExportFormatChoice, plan: StitchPlan): Promise<boolean> {
  if ((format !== 'jef' && format !== 'all') || !planHasStop(plan)) return true;
  return parts.confirmJefStops(plan, format);
}
