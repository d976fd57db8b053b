// A local undo scope: while a tool has work of its own in progress (the pen's
// path under construction), undo and redo step through that work only.
import { createStore } from 'zustand/vanilla';

export interface LocalUndoScope {
  /** Who published it; only the owner clears it. */
  readonly owner: string;
  readonly canUndo: boolean;
  readonly canRedo: boolean;
  undo(): void;
  redo(): void;
}

export interface LocalUndoState {
  readonly scope: LocalUndoScope | null;
  publish(scope: LocalUndoScope): void;
  clear(owner: string): void;
}

export function createLocalUndoStore() {
  return createStore<LocalUndoState>()((set, get) => ({
    scope: null,
    publish: (scope) => set({ scope }),
    clear: (owner) => {
      if (get().scope?.owner === owner) set({ scope: null });
    },
  }));
}

export type LocalUndoStore = ReturnType<typeof createLocalUndoStore>;
