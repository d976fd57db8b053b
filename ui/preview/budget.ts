// What the preview's pictures and GPU buffers need of the window's memory
// budget: entries charged to a design tab (or to "@shared") that the budget
// may release, least recently used first, for tabs not in front. The budget
// itself belongs to the plan cache; until it is mounted, `untrackedBudget`
// keeps nothing and releases nothing.

export const SHARED_TAB = '@shared';

export interface BudgetEntry {
  readonly key: string;
  readonly tab: string;
  readonly bytes: number;
  /** Frees what the entry holds; called when the budget lets it go. */
  readonly release: () => void;
}

export interface BudgetAccounts {
  setActiveTab(tab: string): void;
  activeTab(): string | null;
  /** Registers or replaces the entry under its key. */
  register(entry: BudgetEntry): void;
  /** Marks the entry as just used. */
  touch(key: string): void;
  /** Forgets the entry without calling its release. */
  forget(key: string): void;
}

export function untrackedBudget(): BudgetAccounts {
  let active: string | null = null;
  return {
    setActiveTab: (tab) => {
      active = tab;
    },
    activeTab: () => active,
    register: () => undefined,
    touch: () => undefined,
    forget: () => undefined,
  };
}
