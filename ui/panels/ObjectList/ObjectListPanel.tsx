import { type DragEvent, type MouseEvent, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { calcFailureStore, failuresOfTab } from '../../canvas/calc-failures';
import { isTouchPrimary } from '../../host/platform';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { useShellContext } from '../../shell/shell-context';
import { type Caption, ObjectListActions } from './ObjectListActions';
import { GroupBox } from './GroupBox';
import { ObjectRow, type RowHandlers } from './ObjectRow';
import { GuideSection, RegistrationSection } from './ListSections';
import { readCollapsedGroups, toggleCollapsedGroup } from './list-storage';
import {
  type DropPlace,
  type ListRow,
  type RowZone,
  clickSelection,
  draggedIds,
  dropPlace,
  groupDropped,
  ithReferences,
  listRows,
  memberMoved,
  rowIds,
  rowKey,
  rowMoved,
  visibilityForGroup,
  visualOrder,
  zoneOfRow,
} from './object-rows';
import { useDragScroll } from './use-drag-scroll';
import { useStitchCounts } from './use-stitch-counts';
import { useTouchRows } from './use-touch-rows';
import './object-list.css';

/** What a drag carries: its objects, and the group when a whole group row is dragged. */
interface Drag {
  readonly ids: readonly string[];
  readonly groupId: string | null;
}

/** The row under the pointer, the line drawn on it, and where a drop would go. */
interface Target {
  readonly key: string;
  readonly mark: 'before' | 'after' | 'into';
  readonly place: DropPlace;
}

const endPlace: DropPlace = { beforeId: null, groupId: null };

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
  const [target, setTarget] = useState<Target | null>(null);
  const drag = useRef<Drag | null>(null);
  const anchor = useRef<string | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const dragScroll = useDragScroll(list);
  const swipeBase = useRef<{ mode: 'add' | 'remove'; selection: readonly string[] } | null>(null);
  const touch = isTouchPrimary();

  const objects = project.objects;
  const rows = useMemo(() => listRows(objects), [objects]);
  const visual = useMemo(() => visualOrder(rows), [rows]);
  const selected = useMemo(() => new Set(selection), [selection]);
  const colours = useMemo(() => new Map(project.palette.map((c) => [c.id, c.hex])), [project.palette]);
  const compensated = project.positionCompensation?.enabled === true;
  const countOf = useStitchCounts(context.view, tabId, objects, !compensated);
  const ithOwners = useMemo(() => ithReferences(objects), [objects]);
  const ithIssues = useMemo(() => {
    if (!objects.some((o) => (o.params as { mode: string }).mode === 'ith')) return [];
    try {
      return context.core.expandIthProject(project).issues.map((issue) => issue.objectId);
    } catch {
      return [];
    }
  }, [context.core, objects, project]);
  const failed = useMemo(() => {
    const shown = failuresOfTab(failures, tabId).filter((f) => !IN_ITH_CHECKS.has(f.messageKey ?? ''));
    return new Set([...shown.map((f) => f.diagnostic.objectId), ...ithIssues]);
  }, [failures, tabId, ithIssues]);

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

  const endDrag = () => {
    drag.current = null;
    setTarget(null);
    dragScroll.stop();
  };

  const drop = (place: DropPlace) => {
    const carried = drag.current;
    endDrag();
    if (!carried) return;
    if (carried.groupId !== null) return applyOrder(groupDropped(objects, rows, carried.groupId, place.beforeId));
    editor.getState().moveObjectsRelative(carried.ids, place.beforeId, place.groupId ?? undefined);
  };

  const over = (event: DragEvent, key: string, mark: Target['mark'], place: DropPlace | null) => {
    event.stopPropagation();
    dragScroll.follow(event.clientX, event.clientY);
    if (!drag.current || !place) {
      if (target) setTarget(null);
      return;
    }
    event.preventDefault();
    event.dataTransfer.dropEffect = 'move';
    if (target?.key !== key || target.mark !== mark || target.place.beforeId !== place.beforeId) setTarget({ key, mark, place });
  };

  const zoneOf = (event: DragEvent, kind: 'object' | 'groupHead'): RowZone => {
    const box = event.currentTarget.getBoundingClientRect();
    return zoneOfRow(kind, box.height > 0 ? (event.clientY - box.top) / box.height : 0);
  };

  function handlers(row: ListRow, overTarget: (event: DragEvent) => void): RowHandlers {
    return {
      onClick: (event) => select(row.kind === 'object' ? [row.object.id] : row.members.map((m) => m.id), event),
      onDragStart: (event) => {
        drag.current = { ids: draggedIds(row, selection), groupId: row.kind === 'group' ? row.groupId : null };
        event.dataTransfer.effectAllowed = 'move';
        event.dataTransfer.setData('text/plain', drag.current.ids.join('\n'));
        dragScroll.start();
      },
      onDragOver: overTarget,
      onDrop: (event) => {
        event.preventDefault();
        event.stopPropagation();
        if (target) drop(target.place);
        else endDrag();
      },
      onDragEnd: endDrag,
      onContextMenu: (event) => {
        if ((event.target as Element).closest('.objlist-handle')) return;
        event.preventDefault();
        const ids = rowIds(row);
        if (!ids.every((id) => selected.has(id))) editor.getState().setSelection(ids);
      },
    };
  }

  const memberHandlers = (row: ListRow, object: DesignObject): RowHandlers => {
    const own = handlers(row.kind === 'group' ? { kind: 'object', object } : row, (event) => {
      const zone = zoneOf(event, 'object');
      const place = dropPlace(objects, rows, new Set(drag.current?.ids ?? []), { id: object.id, zone });
      over(event, object.id, zone === 'upper' ? 'before' : 'after', place);
    });
    return {
      ...own,
      onClick: (event) => {
        event.stopPropagation();
        select([object.id], event);
      },
      onDragStart: (event) => {
        event.stopPropagation();
        own.onDragStart(event);
      },
    };
  };

  const objectRow = (row: ListRow, object: DesignObject, index: { at: number; of: number }, member: boolean) => (
    <ObjectRow
      key={object.id}
      object={object}
      color={colours.get(object.colorId) ?? '#888'}
      selected={selected.has(object.id)}
      failed={failed.has(object.id)}
      linked={object.symmetry !== undefined}
      ithOwners={ithOwners.get(object.id)}
      count={countOf(object)}
      member={member}
      nativeDrag={!touch}
      dropMark={target?.key === object.id && target.mark !== 'into' ? target.mark : null}
      canMoveUp={index.at > 0}
      canMoveDown={index.at < index.of - 1}
      handlers={memberHandlers(row, object)}
      onToggleVisible={() => toggle(object, 'visible')}
      onToggleLock={() => toggle(object, 'locked')}
      onMove={(step) => applyOrder(member ? memberMoved(objects, rows, object.id, step) : rowMoved(objects, rows, rowKey(row), step))}
      onRename={(name) => editor.getState().updateObject(object.id, { name })}
    />
  );

  // The drop target under a finger: the same places as the mouse's, found by the point.
  const aimAt = (x: number, y: number) => {
    const hit = document.elementFromPoint(x, y);
    const dragged = new Set(drag.current?.ids ?? []);
    const fraction = (element: Element) => {
      const box = element.getBoundingClientRect();
      return box.height > 0 ? (y - box.top) / box.height : 0;
    };
    const objectRow = hit?.closest('.objlist-rows .objlist-row[data-object-id]');
    const head = hit?.closest('.objlist-group-head');
    const box = hit?.closest<HTMLElement>('.objlist-group');
    let next: Target | null = null;
    if (objectRow) {
      const id = objectRow.getAttribute('data-object-id')!;
      const zone = zoneOfRow('object', fraction(objectRow));
      const place = dropPlace(objects, rows, dragged, { id, zone });
      next = place && { key: id, mark: zone === 'upper' ? 'before' : 'after', place };
    } else if (head && box) {
      const groupId = box.dataset.groupId!;
      const zone = zoneOfRow('groupHead', fraction(head));
      const place = dropPlace(objects, rows, dragged, { groupId, zone });
      next = place && { key: `group:${groupId}`, mark: zone === 'headTop' ? 'before' : zone === 'headBottom' ? 'after' : 'into', place };
    } else if (hit && list.current?.contains(hit)) {
      next = { key: 'end', mark: 'after', place: endPlace };
    }
    setTarget(next);
  };

  const touchRows = useTouchRows(list, {
    enabled: touch,
    beginDrag: (element) => {
      const key = element.closest('[data-object-id]')?.getAttribute('data-object-id') ?? `group:${element.closest<HTMLElement>('.objlist-group')?.dataset.groupId}`;
      const member = rows.flatMap((row) => (row.kind === 'group' ? row.members.map((m) => [m, row] as const) : [])).find(([m]) => m.id === key);
      const row = member ? ({ kind: 'object', object: member[0] } as ListRow) : rows.find((r) => rowKey(r) === key);
      if (!row) return false;
      drag.current = { ids: draggedIds(row, selection), groupId: row.kind === 'group' ? row.groupId : null };
      dragScroll.start();
      return true;
    },
    aim: (x, y) => {
      dragScroll.follow(x, y);
      aimAt(x, y);
    },
    clearAim: () => setTarget(null),
    drop: () => (target ? drop(target.place) : endDrag()),
    cancel: endDrag,
    selectRange: (id) => {
      const next = clickSelection(visual, selection, anchor.current, [id], { shift: true, toggle: false });
      editor.getState().setSelection(next.selection);
    },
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
        onDragOver={(event) => over(event, 'end', 'after', endPlace)}
        onDrop={(event) => {
          event.preventDefault();
          if (drag.current) drop(target?.place ?? endPlace);
        }}
        onDragLeave={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setTarget(null);
        }}
        {...touchRows}
      >
        {rows.length === 0 && <p className="objlist-empty">{translate('objlist.empty')}</p>}
        {rows.map((row, at) =>
          row.kind === 'object' ? (
            objectRow(row, row.object, { at, of: rows.length }, false)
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
              headHandlers={handlers(row, (event) => {
                const zone = zoneOf(event, 'groupHead');
                const place = dropPlace(objects, rows, new Set(drag.current?.ids ?? []), { groupId: row.groupId, zone });
                over(event, rowKey(row), zone === 'headTop' ? 'before' : zone === 'headBottom' ? 'after' : 'into', place);
              })}
              onBoxDragOver={(event) => {
                const members = new Set(row.members.map((m) => m.id));
                const last = objects.reduce((end, o, i) => (members.has(o.id) ? i : end), -1);
                const dragged = new Set(drag.current?.ids ?? []);
                const after = objects.slice(last + 1).find((o) => !dragged.has(o.id));
                const whole = row.members.every((m) => dragged.has(m.id));
                over(event, rowKey(row), 'into', whole ? null : { beforeId: after?.id ?? null, groupId: row.groupId });
              }}
              onBoxDrop={(event) => {
                event.preventDefault();
                event.stopPropagation();
                if (target) drop(target.place);
              }}
              onToggleCollapsed={() => setCollapsed(toggleCollapsedGroup(localStorage, collapsed, row.groupId))}
              onToggleVisible={() => editor.getState().updateObjectsMany(visibilityForGroup(row.members))}
              onMove={(step) => applyOrder(rowMoved(objects, rows, rowKey(row), step))}
              onRename={(name) => editor.getState().renameGroup(row.groupId, name)}
            >
              {row.members.map((member, i) => objectRow(row, member, { at: i, of: row.members.length }, true))}
            </GroupBox>
          ),
        )}
        {groupsExist && (
          <div
            className={`objlist-drop-outside${target?.key === 'end' ? ' is-target' : ''}`}
            onDragOver={(event) => over(event, 'end', 'after', endPlace)}
          >
            {translate('objlist.dropOutside')}
          </div>
        )}
      </div>
      <RegistrationSection context={context} />
      <GuideSection context={context} />
    </div>
  );
}
