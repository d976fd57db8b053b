import { useCallback, useState } from 'react';
import { useStore } from 'zustand';
import { Icon, type IconName } from '../controls/icons';
import { actionText } from '../actions';
import type { ToolName } from '../editor/store/editor-state';
import { contourSessionFor } from '../editor/strips/contour-session';
import { type MessageKey, translate } from '../messages/i18n';
import { combineFromRail, knockOutFromRail, knockOutSet, mirrorFromRail } from './rail-commands';
import { ShapeFlyout } from './ShapeFlyout';
import { useShellContext } from '../window/shell-context';

/** The rail's tools with the key shown in their titles. */
const RAIL_TOOLS: readonly (readonly [ToolName, IconName, string])[] = [
  ['select', 'select', '1'],
  ['node', 'node', '2'],
  ['pen', 'pen', '3'],
  ['freehand', 'freehand', 'P'],
  ['line', 'line', '4'],
  ['shape', 'shape', '5'],
  ['pan', 'pan', '7'],
];

const BOOLEAN_OPS = [
  ['difference', 'boolDifference'],
  ['union', 'boolUnion'],
  ['intersect', 'boolIntersect'],
  ['exclude', 'boolExclude'],
] as const;

function RailButton(props: { icon: IconName; title: string; helpKey: string; pressed?: boolean; disabled?: boolean; onClick: (button: HTMLButtonElement) => void }) {
  return (
    <button
      type="button"
      className={`rail-btn${props.pressed ? ' is-active' : ''}`}
      title={props.title}
      aria-label={props.title}
      aria-pressed={props.pressed}
      data-help-key={props.helpKey}
      disabled={props.disabled}
      onClick={(event) => {
        props.onClick(event.currentTarget);
        event.currentTarget.blur();
      }}
    >
      <Icon name={props.icon} />
    </button>
  );
}

/** The drawing tools down the left edge of the canvas. */
export function ToolRail() {
  const context = useShellContext();
  const tool = useStore(context.editor, (s) => s.activeTool);
  const selected = useStore(context.editor, (s) => s.selection.length);
  const setTool = (name: ToolName) => context.editor.getState().setTool(name);
  const openSelected = useStore(context.editor, (s) => {
    const picked = new Set(s.selection);
    return s.project.objects.some((o) => picked.has(o.id) && o.path.subpaths.some((sub) => !sub.closed));
  });
  const knockOutCount = useStore(context.editor, (s) => knockOutSet(s.project, s.selection).length);
  const titled = (key: MessageKey, shortcut: string) => `${translate(key)} (${shortcut})`;
  const [flyout, setFlyout] = useState<{ right: number; top: number } | null>(null);
  const closeFlyout = useCallback(() => setFlyout(null), []);
  const press = (name: ToolName, button: HTMLButtonElement) => {
    setTool(name);
    if (name !== 'shape') return setFlyout(null);
    const box = button.getBoundingClientRect();
    setFlyout((open) => (open ? null : { right: box.right, top: box.top }));
  };

  return (
    <nav className="tool-rail" aria-label={translate('toolrail.aria')}>
      {RAIL_TOOLS.map(([name, icon, shortcut]) => (
        <RailButton
          key={name}
          icon={icon}
          helpKey={name}
          title={titled(`tool.${name}` as MessageKey, shortcut)}
          pressed={tool === name}
          onClick={(button) => press(name, button)}
        />
      ))}
      {flyout && <ShapeFlyout anchor={flyout} onClose={closeFlyout} />}
      <RailButton icon="knife" helpKey="knife" title={titled('tool.knife', '9 / K')} pressed={tool === 'knife'} onClick={() => setTool('knife')} />
      <RailButton icon="measure" helpKey="measure" title={titled('tool.measure', 'M')} pressed={tool === 'measure'} onClick={() => setTool('measure')} />
      <RailButton icon="text" helpKey="text" title={titled('tool.text', '8 / T')} onClick={() => actionText.perform(context)} />
      <RailButton
        icon="appliqueContour"
        helpKey="applique"
        title={`${translate('applique.contour')} — ${translate('applique.contourTitle')}`}
        disabled={selected === 0}
        onClick={() => contourSessionFor(context.editor).getState().start()}
      />
      <span className="rail-sep" />
      <RailButton icon="mirrorH" helpKey="mirrorH" title={translate('tool.mirrorH')} disabled={selected === 0} onClick={() => mirrorFromRail(context, 'horizontal')} />
      <RailButton icon="mirrorV" helpKey="mirrorV" title={translate('tool.mirrorV')} disabled={selected === 0} onClick={() => mirrorFromRail(context, 'vertical')} />
      <span className="rail-sep" />
      {BOOLEAN_OPS.map(([op, icon]) => (
        <RailButton
          key={op}
          icon={icon}
          helpKey={`bool-${op}`}
          title={op === 'union' && openSelected ? translate('objlist.unionOpen') : `${translate(`objlist.op.${op}`)} — ${translate(`objlist.opTitle.${op}`)}`}
          disabled={selected < 2 || (op === 'union' && openSelected)}
          onClick={() => combineFromRail(context, op)}
        />
      ))}
      <RailButton
        icon="boolKnockOut"
        helpKey="knockout"
        title={`${translate('objlist.knockout')} — ${translate('objlist.knockoutTitle')}`}
        disabled={knockOutCount < 2}
        onClick={() => knockOutFromRail(context)}
      />
    </nav>
  );
}
