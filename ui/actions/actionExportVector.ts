import type { VectorKind } from '../window/action-context';
import type { MessageKey } from '../messages/i18n';
import { register } from './registry';

const LABELS: Readonly<Record<VectorKind, MessageKey>> = {
  svg: 'toolbar.exportSvg',
  dxf: 'toolbar.exportDxf',
};

/** Export menu of a design tab: the design's shapes as an SVG or DXF drawing through the save dialog. */
export const actionExportVector = (['svg', 'dxf'] as const).map((vector) =>
  register({
    name: vector,
    label: LABELS[vector],
    perform: (context) => context.exportDesign({ kind: 'vector', vector }),
  }),
);
