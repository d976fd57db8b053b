import { useStore } from 'zustand';
import { InfoDot } from '../controls/InfoDot';
import { translate } from '../messages/i18n';
import { useShellContext } from './shell-context';

/** How many objects are selected, in the properties panel's head. */
export function SelectionBadge() {
  const { editor } = useShellContext();
  const selection = useStore(editor, (s) => s.selection);
  const imageSelected = useStore(editor, (s) => s.imageSelected);
  const objects = useStore(editor, (s) => s.project.objects);
  const n = selection.length;
  if (n === 0 || imageSelected) return null;
  const chosen = new Set(selection);
  const onlyMarks = objects.filter((o) => chosen.has(o.id)).every((o) => o.registration);
  return (
    <>
      <span className="sidebar-badge" title={translate(n === 1 ? 'props.selCountOne' : 'props.selCount', { n })}>
        {n === 1 ? translate('status.oneObject') : translate('status.objects', { n })}
      </span>
      {onlyMarks && <InfoDot text={translate('props.registrationHint')} />}
    </>
  );
}
