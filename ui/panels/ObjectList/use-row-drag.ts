// Reordering the object list by dragging rows, with the mouse (the browser's
// drag and drop) and with a finger (the touch road hands in points). Both
// find the drop target the same way, from the element under the point: an
// object row, a group's head or box, or the rest of the list (the end,
// outside any group). A drop is one edit, so one undo step.
import { type DragEvent, type RefObject, useRef, useState } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import type { DesignObject } from '../../model/project';
import {
  type DropPlace,
  type ListRow,
  draggedIds,
  dropPlace,
  groupDropped,
  rowKey,
  zoneOfRow,
} from './object-rows';
import { useDragScroll } from './use-drag-scroll';

/** The row under the pointer, the line drawn on it, and where a drop would go. */
export interface Target {
  readonly key: string;
  readonly mark: 'before' | 'after' | 'into';
  readonly place: DropPlace;
}

/** What a drag carries: its objects, and the group when a whole group row is dragged. */
interface Drag {
  readonly ids: readonly string[];
  readonly groupId: string | null;
}

const END: DropPlace = { beforeId: null, groupId: null };

function fractionOf(element: Element, y: number): number {
  const box = element.getBoundingClientRect();
  return box.height > 0 ? (y - box.top) / box.height : 0;
}

/** The drop target at a point of the list, for the objects being dragged. */
export function targetAt(
  list: HTMLElement,
  objects: readonly DesignObject[],
  rows: readonly ListRow[],
  dragged: ReadonlySet<string>,
  x: number,
  y: number,
): Target | null {
  const hit = document.elementFromPoint(x, y);
  if (!hit || !list.contains(hit)) return null;
  const row = hit.closest('.objlist-row[data-object-id]');
  if (row) {
    const id = row.getAttribute('data-object-id')!;
    const zone = zoneOfRow('object', fractionOf(row, y));
    const place = dropPlace(objects, rows, dragged, { id, zone });
    return place && { key: id, mark: zone === 'upper' ? 'before' : 'after', place };
  }
  const box = hit.closest<HTMLElement>('.objlist-group');
  const groupId = box?.dataset.groupId;
  if (box && groupId !== undefined) {
    const head = hit.closest('.objlist-group-head');
    const key = `group:${groupId}`;
    if (head) {
      const zone = zoneOfRow('groupHead', fractionOf(head, y));
      const place = dropPlace(objects, rows, dragged, { groupId, zone });
      return place && { key, mark: zone === 'headTop' ? 'before' : zone === 'headBottom' ? 'after' : 'into', place };
    }
    // The group's box around its members: at the group's end, inside it.
    const last = objects.reduce((end, o, i) => (o.groupId === groupId ? i : end), -1);
    const members = objects.filter((o) => o.groupId === groupId);
    if (members.every((m) => dragged.has(m.id))) return null;
    const after = objects.slice(last + 1).find((o) => !dragged.has(o.id));
    return { key, mark: 'into', place: { beforeId: after?.id ?? null, groupId } };
  }
  return { key: 'end', mark: 'after', place: END };
}

export function useRowDrag(
  list: RefObject<HTMLElement | null>,
  editor: EditorStore,
  objects: readonly DesignObject[],
  rows: readonly ListRow[],
  selection: readonly string[],
) {
  const drag = useRef<Drag | null>(null);
  const [target, setTarget] = useState<Target | null>(null);
  // The target last aimed at, for a drop that comes before the list has drawn it.
  const aimed = useRef<Target | null>(null);
  const scroll = useDragScroll(list);

  const start = (row: ListRow): readonly string[] => {
    drag.current = { ids: draggedIds(row, selection), groupId: row.kind === 'group' ? row.groupId : null };
    scroll.start();
    return drag.current.ids;
  };

  const end = () => {
    drag.current = null;
    aimed.current = null;
    setTarget(null);
    scroll.stop();
  };

  const drop = (place: DropPlace | undefined) => {
    const carried = drag.current;
    end();
    if (!carried || !place) return;
    if (carried.groupId === null) return editor.getState().moveObjectsRelative(carried.ids, place.beforeId, place.groupId ?? undefined);
    const order = groupDropped(objects, rows, carried.groupId, place.beforeId);
    if (order) editor.getState().applyObjectOrder(order);
  };

  const aim = (x: number, y: number): Target | null => {
    scroll.follow(x, y);
    const element = list.current;
    const next = element && drag.current ? targetAt(element, objects, rows, new Set(drag.current.ids), x, y) : null;
    const last = aimed.current;
    aimed.current = next;
    const same = next?.key === last?.key && next?.mark === last?.mark && next?.place.beforeId === last?.place.beforeId;
    if (!same) setTarget(next);
    return next;
  };

  /** Handlers of a row that can be dragged with the mouse. */
  const rowDrag = (row: ListRow) => ({
    onDragStart: (event: DragEvent) => {
      event.stopPropagation();
      const ids = start(row);
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('text/plain', ids.join('\n'));
    },
    onDragEnd: end,
  });

  /** Handlers of the list itself, where every dragover and drop arrives. */
  const listDrag = {
    onDragOver: (event: DragEvent) => {
      if (!drag.current || !aim(event.clientX, event.clientY)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'move';
    },
    onDrop: (event: DragEvent) => {
      if (!drag.current) return;
      event.preventDefault();
      drop(aim(event.clientX, event.clientY)?.place);
    },
    onDragLeave: (event: DragEvent) => {
      if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
      aimed.current = null;
      setTarget(null);
    },
  };

  /** The finger's road: it starts the drag by a row's element and hands in points. */
  const touchDrag = {
    beginDrag: (element: Element) => {
      const id = element.closest('[data-object-id]')?.getAttribute('data-object-id');
      const groupId = element.closest<HTMLElement>('.objlist-group-head')?.closest<HTMLElement>('.objlist-group')?.dataset.groupId;
      const object = id ? objects.find((o) => o.id === id) : undefined;
      const row: ListRow | undefined = object ? { kind: 'object', object } : rows.find((r) => rowKey(r) === `group:${groupId}`);
      if (!row) return false;
      start(row);
      return true;
    },
    aim: (x: number, y: number) => void aim(x, y),
    clearAim: () => {
      aimed.current = null;
      setTarget(null);
    },
    drop: () => drop(aimed.current?.place),
    cancel: end,
  };

  return { target, rowDrag, listDrag, touchDrag, endDrag: end };
}
