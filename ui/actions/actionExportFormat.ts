import { MACHINE_FORMATS, type MachineFormat } from '../engine/operations/machine';
import type { MessageKey } from '../messages/i18n';
import { register } from './registry';

const LABELS: Readonly<Record<MachineFormat, MessageKey>> = {
  dst: 'toolbar.exportDst',
  exp: 'toolbar.exportExp',
  pes: 'toolbar.exportPes',
  jef: 'toolbar.exportJef',
  vp3: 'toolbar.exportVp3',
  xxx: 'toolbar.exportXxx',
  tap: 'toolbar.exportTap',
};

/** Export menu, one item per machine format: the design in that format through the save dialog. */
export const actionExportFormat = MACHINE_FORMATS.map((format) =>
  register({
    name: format,
    label: LABELS[format],
    perform: (context) => context.exportDesign({ kind: 'format', format }),
  }),
);
