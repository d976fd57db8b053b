// The object list panel: the actions and their caption over the rows,
// then the registration and guide sections. Each concern of the rows is a
// hook beside this file: their marks, where the list stands, selecting,
// dragging, the row menu, and the one api every row holds.
import { useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { ContextMenuPopup } from '../../controls/ContextMenuPopup';
import { isTouchPrimary } from '../../host/platform';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import { ObjectListActions } from './ObjectListActions';
import { GroupBox } from './GroupBox';
import { ObjectRow, type RowHandlers } from './ObjectRow';
import { GuideSection, RegistrationSection } from './ListSections';
import { readCollapsedGroups, toggleCollapsedGroup } from './list-storage';
import { type ListRow, listRows, memberMoved, rowIds, rowKey, rowMoved, visibilityForGroup, visualOrder } from './object-rows';
import { useListCaption } from './use-list-caption';
import { useListScroll } from './use-list-scroll';
import { useListSelection } from './use-list-selection';
import { useRowApi } from './use-row-api';
import { useRowDrag } from './use-row-drag';
import { useRowMarks } from './use-row-marks';
import { useRowMenu } from './use-row-menu';
import { useTouchRows } from './use-touch-rows';
import './object-list.css';

/** The object list: the design's objects in stitch order, with groups, reordering and the design-wide actions. */
export function ObjectListPanel() {
  const context = useShellContext();
  const { editor } = context;
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const failures = useStore(context.failures, (s) => s);
  const [collapsed, setCollapsed] = useState(() => readCollapsedGroups(localStorage));
  const { caption, setCaption } = useListCaption();
  const list = useRef<HTMLDivElement>(null);
  const touch = isTouchPrimary();

  const objects = project.objects;
  const rows = useMemo(() => listRows(objects), [objects]);
  const visual = useMemo(() => visualOrder(rows), [rows]);
  const selected = useMemo(() => new Set(selection), [selection]);
  const { colours, countOf, ithOwners, failed } = useRowMarks(context, project, tabId, failures);
  const { target, rowDrag, listDrag, touchDrag, endDrag } = useRowDrag(list, editor, objects, rows, selection);
  const locate = useListScroll({ list, objects, visual, selected, collapsed, setCollapsed, reveal: failures.reveal, tabId });
  const { select, touchSelection } = useListSelection(editor, visual, selection);
  const { menu, closeMenu, openMenu, renameAsk } = useRowMenu(context, selected);

  const applyOrder = (order: string[] | null) => {
    if (order) editor.getState().applyObjectOrder(order);
  };

  // The ids a toggle acts on: the whole selection when the row is one of several selected.
  const togglesFor = (object: DesignObject) =>
    selection.length > 1 && selected.has(object.id) ? objects.filter((o) => selected.has(o.id)) : [object];
  const toggle = (object: DesignObject, field: 'visible' | 'locked') => {
    const value = !object[field];
    editor.getState().updateObjectsMany(togglesFor(object).map((o) => ({ id: o.id, partial: { [field]: value } })));
  };

  const handlers = (row: ListRow): RowHandlers => ({
    onClick: (event) => select(rowIds(row), event),
    ...rowDrag(row),
    onContextMenu: (event) => openMenu(row, event),
  });

  const objectRowOf = (id: string): ListRow => ({ kind: 'object', object: objects.find((o) => o.id === id)! });
  const api = useRowApi({
    click: (id, event) => handlers(objectRowOf(id)).onClick(event),
    dragStart: (id, event) => handlers(objectRowOf(id)).onDragStart(event),
    dragEnd: () => endDrag(),
    contextMenu: (id, event) => handlers(objectRowOf(id)).onContextMenu(event),
    toggle: (id, field) => toggle(objects.find((o) => o.id === id)!, field),
    move: (id, step) => {
      const inGroup = objects.find((o) => o.id === id)?.groupId !== undefined;
      applyOrder(inGroup ? memberMoved(objects, rows, id, step) : rowMoved(objects, rows, id, step));
    },
    rename: (id, name) => editor.getState().updateObject(id, { name }),
  });

  const objectRow = (object: DesignObject, index: { at: number; of: number }, member: boolean) => (
    <ObjectRow
      key={object.id}
      object={object}
      color={colours.get(object.colorId) ?? '#888'}
      selected={selected.has(object.id)}
      failed={failed.has(object.id)}
      linked={object.symmetry !== undefined}
      ithOwners={ithOwners.get(object.id)?.join(', ')}
      count={countOf(object)}
      member={member}
      nativeDrag={!touch}
      dropMark={target?.key === object.id && target.mark !== 'into' ? target.mark : null}
      canMoveUp={index.at > 0}
      canMoveDown={index.at < index.of - 1}
      api={api}
      renameAsk={renameAsk?.id === object.id ? renameAsk.n : 0}
    />
  );

  const touchRows = useTouchRows(list, { enabled: touch, ...touchDrag, ...touchSelection });

  const groupsExist = rows.some((row) => row.kind === 'group');

  return (
    <div className="objlist">
      <ObjectListActions context={context} onCaption={setCaption} onLocate={locate} />
      <p className="objlist-caption" aria-live="polite">
        {caption?.text ?? translate('objlist.caption')}
      </p>
      <div
        ref={list}
        className={`objlist-rows${target?.key === 'end' ? ' drop-end' : ''}`}
        role="listbox"
        aria-multiselectable="true"
        aria-label={translate('objlist.caption')}
        {...listDrag}
        {...touchRows}
      >
        {rows.length === 0 && <p className="objlist-empty">{translate('objlist.empty')}</p>}
        {rows.map((row, at) =>
          row.kind === 'object' ? (
            objectRow(row.object, { at, of: rows.length }, false)
          ) : (
            <GroupBox
              key={rowKey(row)}
              project={project}
              row={row}
              collapsed={collapsed.has(row.groupId)}
              selected={row.members.every((m) => selected.has(m.id))}
              failed={row.members.some((m) => failed.has(m.id))}
              mark={target?.key === rowKey(row) ? target.mark : null}
              nativeDrag={!touch}
              canMoveUp={at > 0}
              canMoveDown={at < rows.length - 1}
              headHandlers={handlers(row)}
              onToggleCollapsed={() => setCollapsed(toggleCollapsedGroup(localStorage, collapsed, row.groupId))}
              onToggleVisible={() => editor.getState().updateObjectsMany(visibilityForGroup(row.members))}
              onMove={(step) => applyOrder(rowMoved(objects, rows, rowKey(row), step))}
              onRename={(name) => editor.getState().renameGroup(row.groupId, name)}
            >
              {row.members.map((member, i) => objectRow(member, { at: i, of: row.members.length }, true))}
            </GroupBox>
          ),
        )}
        {groupsExist && (
          <div className={`objlist-drop-outside${target?.key === 'end' ? ' is-target' : ''}`}>{translate('objlist.dropOutside')}</div>
        )}
      </div>
      <RegistrationSection context={context} />
      <GuideSection context={context} />
      {menu && <ContextMenuPopup x={menu.x} y={menu.y} entries={menu.entries} onClose={closeMenu} />}
    </div>
  );
}
