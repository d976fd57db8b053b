import { MACHINE_FORMATS, type MachineFormat } from '../engine/operations/machine';
import type { MessageKey } from '../messages/i18n';
import { register } from './registry';

const LABELS: Readonly<Record<MachineFormat, MessageKey>> = {
  dst: 'toolbar.exportMultiDst',
  exp: 'toolbar.exportMultiExp',
  pes: 'toolbar.exportMultiPes',
  jef: 'toolbar.exportMultiJef',
  vp3: 'toolbar.exportMultiVp3',
  xxx: 'toolbar.exportMultiXxx',
  tap: 'toolbar.exportMultiTap',
};

/** Export menu while the re-hooping layout is active: one file per hoop, into a folder, per format. */
export const actionExportRehoop = MACHINE_FORMATS.map((format) =>
  register({
    name: `mh-${format}`,
    label: LABELS[format],
    perform: (context) => context.exportDesign({ kind: 'rehoop', format }),
  }),
);
