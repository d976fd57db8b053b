import { useIthIssues } from '../../canvas/ith/ith-issues';
import { type MouseEvent, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { calcFailureStore, failuresOfTab } from '../../preview/calc-failures';
import { canvasMenuEntries } from '../../canvas/canvas-menu';
import { ContextMenuPopup, type MenuItem } from '../../controls/ContextMenuPopup';
import { isTouchPrimary } from '../../host/platform';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import { type Caption, ObjectListActions } from './ObjectListActions';
import { GroupBox } from './GroupBox';
import { ObjectRow, type RowApi, type RowHandlers } from './ObjectRow';
import { GuideSection, RegistrationSection } from './ListSections';
import { readCollapsedGroups, toggleCollapsedGroup } from './list-storage';
import {
  type ListRow,
  clickSelection,
  ithReferences,
  listRows,
  memberMoved,
  rowIds,
  rowKey,
  rowMoved,
  visibilityForGroup,
  visualOrder,
} from './object-rows';
import { useRowDrag } from './use-row-drag';
import { usePlannedCounts, useStitchCounts } from './use-stitch-counts';
import { useTouchRows } from './use-touch-rows';
import './object-list.css';

/** The list's scroll position outlives the panel being closed, for the run. */
let savedScroll = 0;

// Placement findings of the in-the-hoop checks, not failures of the object's own stitches.
const IN_ITH_CHECKS = new Set(['ith.error.motifOutside', 'ith.error.motifGeometry', 'ith.error.overlap']);

/** The object list: the design's objects in stitch order, with groups, reordering and the design-wide actions. */
export function ObjectListPanel() {
  const context = useShellContext();
  const { editor } = context;
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const failures = useStore(calcFailureStore, (s) => s);
  const [collapsed, setCollapsed] = useState(() => readCollapsedGroups(localStorage));
  const [caption, setCaption] = useState<Caption | null>(null);
  const anchor = useRef<string | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const swipeBase = useRef<{ mode: 'add' | 'remove'; selection: readonly string[] } | null>(null);
  const touch = isTouchPrimary();
  // The row menu, and the row it asked to rename (counted, so asking twice renames twice).
  const [menu, setMenu] = useState<{ x: number; y: number; entries: MenuItem[] } | null>(null);
  const [renameAsk, setRenameAsk] = useState<{ id: string; n: number } | null>(null);

  const objects = project.objects;
  const rows = useMemo(() => listRows(objects), [objects]);
  const visual = useMemo(() => visualOrder(rows), [rows]);
  const selected = useMemo(() => new Set(selection), [selection]);
  const colours = useMemo(() => new Map(project.palette.map((c) => [c.id, c.hex])), [project.palette]);
  const compensated = project.positionCompensation?.enabled === true;
  const tabs = useStore(editor, (s) => s.tabs);
  const counted = useStitchCounts(context.view, tabs, tabId, objects, !compensated);
  const planned = usePlannedCounts(context.plans, tabId, compensated);
  const countOf = planned ?? counted;
  const ithOwners = useMemo(() => ithReferences(objects), [objects]);
  const layoutIssues = useIthIssues(context.core, project);
  const ithIssues = useMemo(() => layoutIssues.map((issue) => issue.objectId), [layoutIssues]);
  const failed = useMemo(() => {
    const shown = failuresOfTab(failures, tabId).filter((f) => !IN_ITH_CHECKS.has(f.messageKey ?? ''));
    return new Set([...shown.map((f) => f.diagnostic.objectId), ...ithIssues]);
  }, [failures, tabId, ithIssues]);
  const { target, rowDrag, listDrag, touchDrag, endDrag } = useRowDrag(list, editor, objects, rows, selection);

  useEffect(() => {
    if (!caption?.fades) return;
    const timer = setTimeout(() => setCaption(null), 4000);
    return () => clearTimeout(timer);
  }, [caption]);

  const locate = () => {
    const first = visual.find((id) => selected.has(id));
    if (!first) return;
    const groupId = objects.find((o) => o.id === first)?.groupId;
    if (groupId !== undefined && collapsed.has(groupId)) setCollapsed(toggleCollapsedGroup(localStorage, collapsed, groupId));
    requestAnimationFrame(() => list.current?.querySelector(`[data-object-id="${CSS.escape(first)}"]`)?.scrollIntoView({ block: 'nearest' }));
  };

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    element.scrollTop = savedScroll;
    element.querySelector('.objlist-row.is-selected')?.scrollIntoView({ block: 'nearest' });
    return () => {
      savedScroll = element.scrollTop;
    };
  }, []);

  // The canvas asks the list to show an object of this tab.
  const reveal = failures.reveal;
  useEffect(() => {
    if (reveal && reveal.tabId === tabId) locate();
    // Only a new request moves the list, not every change of what locate reads.
  }, [reveal?.sequence]);

  const select = (ids: readonly string[], event: MouseEvent) => {
    const toggle = event.ctrlKey || event.metaKey;
    const next = clickSelection(visual, selection, anchor.current, ids, { shift: event.shiftKey, toggle });
    anchor.current = next.anchor;
    editor.getState().setSelection(next.selection);
  };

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
    onContextMenu: (event) => {
      // A long press of a finger is the row's drag or range, not its menu.
      const pointer = (event.nativeEvent as { pointerType?: string }).pointerType;
      if ((pointer && pointer !== 'mouse') || (event.target as Element).closest('.objlist-handle')) return;
      event.preventDefault();
      const ids = rowIds(row);
      if (!ids.every((id) => selected.has(id))) editor.getState().setSelection(ids);
      const onRename = row.kind === 'object' ? () => setRenameAsk((ask) => ({ id: row.object.id, n: (ask?.n ?? 0) + 1 })) : undefined;
      setMenu({ x: event.clientX, y: event.clientY, entries: canvasMenuEntries(editor, { onRename, notify: context.notify }) });
    },
  });

  // What the rows ask, answered with this render's values; the rows hold one unchanging api.
  const objectRowOf = (id: string): ListRow => ({ kind: 'object', object: objects.find((o) => o.id === id)! });
  const live: RowApi = {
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
  };
  const liveRef = useRef(live);
  liveRef.current = live;
  const api = useMemo<RowApi>(
    () => ({
      click: (id, event) => liveRef.current.click(id, event),
      dragStart: (id, event) => liveRef.current.dragStart(id, event),
      dragEnd: () => liveRef.current.dragEnd(),
      contextMenu: (id, event) => liveRef.current.contextMenu(id, event),
      toggle: (id, field) => liveRef.current.toggle(id, field),
      move: (id, step) => liveRef.current.move(id, step),
      rename: (id, name) => liveRef.current.rename(id, name),
    }),
    [],
  );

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

  const touchRows = useTouchRows(list, {
    enabled: touch,
    ...touchDrag,
    selectRange: (id) => editor.getState().setSelection(clickSelection(visual, selection, anchor.current, [id], { shift: true, toggle: false }).selection),
    swipeStart: (mode) => {
      swipeBase.current = { mode, selection };
    },
    swipeRange: (startId, currentId) => {
      const base = swipeBase.current;
      const a = visual.indexOf(startId);
      const b = visual.indexOf(currentId);
      if (!base || a < 0 || b < 0) return;
      const range = visual.slice(Math.min(a, b), Math.max(a, b) + 1);
      const next = base.mode === 'add' ? [...new Set([...base.selection, ...range])] : base.selection.filter((id) => !range.includes(id));
      editor.getState().setSelection(next);
    },
  });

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
      {menu && <ContextMenuPopup x={menu.x} y={menu.y} entries={menu.entries} onClose={() => setMenu(null)} />}
    </div>
  );
}
