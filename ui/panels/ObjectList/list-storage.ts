// What the object list remembers between runs in web storage: the collapsed
// groups and whether the registration marks' section is open. A store that
// cannot be read gives the defaults; one that cannot be written keeps the
// choice for this run only.
type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

export const COLLAPSED_GROUPS_KEY = 'hemforge.collapsedGroups';
export const REG_COLLAPSED_KEY = 'hemforge.regCollapsed';

function read(storage: Storage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

function write(storage: Storage, key: string, value: string): void {
  try {
    storage.setItem(key, value);
  } catch {
    // A full or closed store loses only this choice.
  }
}

export function readCollapsedGroups(storage: Storage): ReadonlySet<string> {
  try {
    const list: unknown = JSON.parse(read(storage, COLLAPSED_GROUPS_KEY) ?? '[]');
    return new Set(Array.isArray(list) ? list.filter((id): id is string => typeof id === 'string') : []);
  } catch {
    return new Set();
  }
}

/** The set with `groupId` collapsed or expanded, stored at once. */
export function toggleCollapsedGroup(storage: Storage, collapsed: ReadonlySet<string>, groupId: string): ReadonlySet<string> {
  const next = new Set(collapsed);
  if (!next.delete(groupId)) next.add(groupId);
  write(storage, COLLAPSED_GROUPS_KEY, JSON.stringify([...next]));
  return next;
}

/** Collapsed unless the store says "0". */
export const readRegCollapsed = (storage: Storage): boolean => read(storage, REG_COLLAPSED_KEY) !== '0';

export const storeRegCollapsed = (storage: Storage, collapsed: boolean): void =>
  write(storage, REG_COLLAPSED_KEY, collapsed ? '1' : '0');

export const SHAPE_PANEL_FLOAT_KEY = 'hemforge.shapePanelFloat';
export const SHAPE_PANEL_POS_KEY = 'hemforge.shapePanelPos';
const SHAPE_PANEL_POS = { x: 90, y: 130 };

/** Whether the shape panel of a stitch document floats: only a stored "1" says so. */
export const readShapePanelFloat = (storage: Storage): boolean => read(storage, SHAPE_PANEL_FLOAT_KEY) === '1';

export const storeShapePanelFloat = (storage: Storage, floating: boolean): void =>
  write(storage, SHAPE_PANEL_FLOAT_KEY, floating ? '1' : '0');

/** Where the floating shape panel stands; anything but two finite numbers gives the default. */
export function readShapePanelPos(storage: Storage): { x: number; y: number } {
  try {
    const pos: unknown = JSON.parse(read(storage, SHAPE_PANEL_POS_KEY) ?? 'null');
    if (pos && typeof pos === 'object') {
      const { x, y } = pos as Record<string, unknown>;
      if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y)) return { x, y };
    }
  } catch {
    // an unreadable position counts as none
  }
  return { ...SHAPE_PANEL_POS };
}

export const storeShapePanelPos = (storage: Storage, pos: { x: number; y: number }): void =>
  write(storage, SHAPE_PANEL_POS_KEY, JSON.stringify({ x: pos.x, y: pos.y }));
