import { type CSSProperties, type ReactNode, useState } from 'react';
import { Icon } from '../../controls/icons';
import { translate } from '../../messages/i18n';
import type { Project } from '../../model/project';
import { NameEditor, type RowHandlers, RowButton } from './ObjectRow';
import { type ListRow, groupColor, groupName } from './object-rows';

export interface GroupBoxProps {
  readonly project: Project;
  readonly row: Extract<ListRow, { kind: 'group' }>;
  readonly collapsed: boolean;
  readonly selected: boolean;
  readonly failed: boolean;
  readonly mark: 'before' | 'after' | 'into' | null;
  readonly nativeDrag: boolean;
  readonly canMoveUp: boolean;
  readonly canMoveDown: boolean;
  readonly headHandlers: RowHandlers;
  readonly children: ReactNode;
  onToggleCollapsed(): void;
  onToggleVisible(): void;
  onMove(step: -1 | 1): void;
  onRename(name: string): void;
}

/** A group: its head row, and its members below while it is expanded. */
export function GroupBox(props: GroupBoxProps) {
  const { row } = props;
  const [renaming, setRenaming] = useState(false);
  const name = groupName(props.project, row.groupId);
  const label = name ?? translate('objlist.groupLabel', { n: row.members.length });
  const anyVisible = row.members.some((m) => m.visible);
  const head = ['objlist-row', 'objlist-group-head'];
  if (props.selected) head.push('is-selected');
  if (props.mark) head.push(`drop-${props.mark}`);
  return (
    <div
      className={`objlist-group${props.mark === 'into' ? ' is-drop-target' : ''}`}
      data-group-id={row.groupId}
      style={{ '--group-colour': groupColor(row.groupId) } as CSSProperties}
    >
      <div className={head.join(' ')} draggable={props.nativeDrag && !renaming} role="option" aria-selected={props.selected} aria-expanded={!props.collapsed} {...props.headHandlers}>
        <span className="objlist-handle" title={translate('objlist.dragHint')} aria-hidden="true">⠿</span>
        <RowButton
          icon={props.collapsed ? 'expand' : 'collapse'}
          title={translate(props.collapsed ? 'objlist.expand' : 'objlist.collapse')}
          className="objlist-collapse"
          onPress={props.onToggleCollapsed}
        />
        <span className="objlist-colour" style={{ background: groupColor(row.groupId) }} />
        <Icon name="group" className="objlist-group-icon" />
        {renaming ? (
          <NameEditor
            initial={name ?? ''}
            onDone={(text) => {
              setRenaming(false);
              if (text !== null) props.onRename(text);
            }}
          />
        ) : (
          <span className="objlist-name" title={translate('objlist.renameHint')} onDoubleClick={() => setRenaming(true)}>
            {label}
          </span>
        )}
        {props.failed && <span className="objlist-badge is-failed" title={translate('compute.objectFailed')}>!</span>}
        <RowButton icon={anyVisible ? 'eye' : 'eyeOff'} title={translate('objlist.toggleVisible')} pressed={!anyVisible} onPress={props.onToggleVisible} />
        <RowButton icon="moveUp" className="objlist-move" title={translate('objlist.moveUp')} disabled={!props.canMoveUp} onPress={() => props.onMove(-1)} />
        <RowButton icon="moveDown" className="objlist-move" title={translate('objlist.moveDown')} disabled={!props.canMoveDown} onPress={() => props.onMove(1)} />
      </div>
      {!props.collapsed && <div className="objlist-group-members">{props.children}</div>}
    </div>
  );
}
