// One memory budget per engine copy: every cached item (plans, run caches,
// GPU buffers, pictures) is remembered with its tab and an estimate of its
// size, and when the total passes the limit the least recently used items
// of inactive tabs are released. Items of the active tab are never released
// while pinned, and they do not count against the limit: the tab the user
// works in keeps what it shows.
//
//   budget.remember('slot:plan:' + tab, tab, estimateBytes(plan), () => slots.delete(tab));
//   budget.activate(nextTab);   // the other tabs' items become trimmable

/** Entries of no tab: run caches and pictures shown outside a tab. Trimmable, never dropped by `retain`. */
export const SHARED_TAB = '@shared';

const MIB = 1024 * 1024;
export const TOUCH_LIMIT_BYTES = 64 * MIB;
export const DESKTOP_LIMIT_BYTES = 128 * MIB;

export interface BudgetEntry {
  readonly tab: string;
  readonly bytes: number;
  readonly pin: boolean;
  readonly dispose: () => void;
}

export interface BudgetStats {
  readonly activeBytes: number;
  readonly inactiveBytes: number;
  readonly entries: number;
  readonly limit: number;
}

export interface DeviceHints {
  readonly userAgent: string;
  readonly maxTouchPoints: number;
}

/** A tablet or phone: its embedded view gets the smaller budget. */
export function isTouchDevice({ userAgent, maxTouchPoints }: DeviceHints): boolean {
  if (/iPad|iPhone|Android/.test(userAgent)) return true;
  return /Macintosh/.test(userAgent) && maxTouchPoints > 1;
}

export function budgetLimitFor(device: DeviceHints): number {
  return isTouchDevice(device) ? TOUCH_LIMIT_BYTES : DESKTOP_LIMIT_BYTES;
}

export class MemoryBudget {
  // A Map keeps insertion order: re-inserting moves an entry to the most recent end.
  private readonly entries = new Map<string, BudgetEntry>();
  private active = '';

  constructor(readonly limit: number) {}

  activate(tab: string): void {
    this.active = tab;
    this.trim();
  }

  activeTab(): string {
    return this.active;
  }

  remember(id: string, tab: string, bytes: number, dispose: () => void, pin = true): void {
    this.entries.delete(id);
    this.entries.set(id, { tab, bytes: Math.max(0, bytes), pin, dispose });
    this.trim();
  }

  touch(id: string): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.entries.delete(id);
    this.entries.set(id, entry);
  }

  forget(id: string): void {
    this.entries.delete(id);
  }

  drop(id: string): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.entries.delete(id);
    entry.dispose();
  }

  /** Drops every entry of a tab not listed; "@shared" and tab-less entries stay. */
  retain(tabs: readonly string[]): void {
    const kept = new Set(tabs);
    for (const [id, entry] of [...this.entries]) {
      if (entry.tab && entry.tab !== SHARED_TAB && !kept.has(entry.tab)) this.drop(id);
    }
  }

  trim(): void {
    let total = this.stats().inactiveBytes;
    for (const [id, entry] of [...this.entries]) {
      if (total <= this.limit) return;
      if (this.isKept(entry)) continue;
      this.drop(id);
      total -= entry.bytes;
    }
  }

  stats(): BudgetStats {
    let activeBytes = 0;
    let inactiveBytes = 0;
    for (const entry of this.entries.values()) {
      if (this.isKept(entry)) activeBytes += entry.bytes;
      else inactiveBytes += entry.bytes;
    }
    return { activeBytes, inactiveBytes, entries: this.entries.size, limit: this.limit };
  }

  /** Ids in recency order, oldest first. */
  ids(): string[] {
    return [...this.entries.keys()];
  }

  private isKept(entry: BudgetEntry): boolean {
    return this.active !== '' && entry.pin && entry.tab === this.active;
  }
}

const estimates = new WeakMap<object, number>();

interface Canvas {
  readonly width: number;
  readonly height: number;
  readonly getContext: unknown;
}

const isCanvas = (value: object): value is Canvas =>
  typeof (value as Partial<Canvas>).getContext === 'function' &&
  typeof (value as Partial<Canvas>).width === 'number' &&
  typeof (value as Partial<Canvas>).height === 'number';

/**
 * Bytes a value holds, roughly: what decides which tab gives way first, not
 * an exact figure. Memoised per object value (records never change).
 */
export function estimateBytes(value: unknown): number {
  if (typeof value === 'string') return value.length * 2;
  if (value === null || typeof value !== 'object') return 8;
  if (isCanvas(value)) return value.width * value.height * 4;
  const known = estimates.get(value);
  if (known !== undefined) return known;
  const bytes = sizeOf(value, new Set());
  estimates.set(value, bytes);
  return bytes;
}

function sizeOf(value: unknown, seen: Set<object>): number {
  if (typeof value === 'string') return value.length * 2;
  if (value === null || typeof value !== 'object') return 8;
  if (seen.has(value)) return 0;
  seen.add(value);
  if (ArrayBuffer.isView(value)) return value.byteLength;
  if (value instanceof ArrayBuffer) return value.byteLength;
  if (isCanvas(value)) return value.width * value.height * 4;
  if (Array.isArray(value)) return value.reduce<number>((sum, item) => sum + sizeOf(item, seen), 24 + 8 * value.length);
  if (value instanceof Map) return value.size * 80;
  const fields = value as Record<string, unknown>;
  if (typeof fields.x === 'number' && typeof fields.y === 'number') return 96;
  return Object.values(fields).reduce<number>((sum, item) => sum + sizeOf(item, seen), 64);
}

/** What the budget needs of an engine copy's own memo caches. */
export interface CoreCaches {
  cacheCounters(): { readonly weight: number };
  clearCaches(): void;
}

export const CORE_CACHES_ENTRY = 'core:caches';

/**
 * Counts the runs and memos core holds as one "@shared" entry of their
 * present weight; when the budget must give way, core drops them all (they
 * are computed again on demand). Call again after work that fills them.
 */
export function accountCoreCaches(budget: MemoryBudget, core: CoreCaches): void {
  budget.remember(CORE_CACHES_ENTRY, SHARED_TAB, core.cacheCounters().weight, () => core.clearCaches(), false);
}

let pageBudget: MemoryBudget | undefined;

/** The page's budget, its limit chosen by the device the page runs on. */
export function pageMemoryBudget(): MemoryBudget {
  pageBudget ??= new MemoryBudget(
    budgetLimitFor({
      userAgent: typeof navigator === 'undefined' ? '' : navigator.userAgent,
      maxTouchPoints: typeof navigator === 'undefined' ? 0 : navigator.maxTouchPoints ?? 0,
    }),
  );
  return pageBudget;
}
