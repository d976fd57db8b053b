// Machine files of the front design, one format or all of them, written
// through the host's export commands.
import type { ActionContext } from '../editor/actions/action';
import { notAvailable } from '../editor/actions/not-available';
import { MACHINE_FORMATS, type MachineFormat } from '../engine/operations/machine';
import { exportFileNative, exportFilesNative } from '../host/host-bridge';
import { formatInteger, translate } from '../messages/i18n';
import type { StitchPlan } from '../model/plan';
import { exportFileName } from '../documents/file-names';

const NOT_AVAILABLE = 'not available in this build';

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function failed(context: ActionContext, error: unknown): void {
  if (failureText(error) === NOT_AVAILABLE) return notAvailable(context);
  context.notify('err', translate('export.error', { msg: failureText(error) }));
}

/** The plan of the front design with tie stitches, or null after saying there is nothing to stitch. */
function exportPlan(context: ActionContext): StitchPlan | null {
  const plan = context.core.compileProjectPlan(context.editor.getState().project, { tieStitches: true });
  if (plan.stats.stitchCount > 0) return plan;
  context.notify('err', translate('export.none'));
  return null;
}

function machineFile(context: ActionContext, plan: StitchPlan, format: MachineFormat, at: Date) {
  const { designName } = context.editor.getState().project;
  const label = format === 'dst' || format === 'pes' ? designName : '';
  const data = context.core.machineFileBytes(format, plan, label);
  const sidecars = format === 'exp' ? [{ ext: 'inf', data: context.core.writeInfSidecar(plan) }] : [];
  return { name: exportFileName(designName, format, at), data, sidecars };
}

export async function exportFormat(context: ActionContext, format: MachineFormat): Promise<void> {
  try {
    const plan = exportPlan(context);
    if (!plan) return;
    const file = machineFile(context, plan, format, new Date());
    const written = await exportFileNative(file.name, file.data, file.sidecars);
    if (written === null) return;
    context.notify('ok', translate('export.success', { file: file.name, n: formatInteger(plan.stats.stitchCount) }));
  } catch (error) {
    failed(context, error);
  }
}

export async function exportAll(context: ActionContext): Promise<void> {
  try {
    const plan = exportPlan(context);
    if (!plan) return;
    const at = new Date();
    const files = MACHINE_FORMATS.map((format) => machineFile(context, plan, format, at));
    const count = await exportFilesNative(files);
    if (count === null) return;
    const { designName } = context.editor.getState().project;
    context.notify('ok', translate('export.allSuccess', { name: designName, n: formatInteger(plan.stats.stitchCount) }));
  } catch (error) {
    failed(context, error);
  }
}
