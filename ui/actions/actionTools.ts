// One action per drawing tool, each picked by its keys. The digits follow
// the rail's order; 5 and 6 pick the rectangle and the ellipse.
import type { ToolName } from '../editor/store/editor-state';
import type { MessageKey } from '../messages/i18n';
import { plainKeyOnce } from './keys';
import { register } from './registry';

export const TOOL_KEYS: readonly (readonly [ToolName, readonly string[]])[] = [
  ['select', ['1']],
  ['node', ['2']],
  ['pen', ['3']],
  ['line', ['4']],
  ['rect', ['5']],
  ['ellipse', ['6']],
  ['pan', ['7']],
  ['knife', ['9', 'k']],
  ['measure', ['m']],
  ['eyedropper', ['i']],
  ['freehand', ['p']],
];

export const toolActions = TOOL_KEYS.map(([tool, keys]) =>
  register({
    name: `tool.${tool}`,
    label: `tool.${tool}` as MessageKey,
    perform: (context) => context.editor.getState().setTool(tool),
    keyTest: (event) => plainKeyOnce(event, ...keys),
  }),
);
