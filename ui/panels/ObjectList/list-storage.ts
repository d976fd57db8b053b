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
