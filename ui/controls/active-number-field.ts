// The number input that currently edits on a touch device. The toolbar and the
// modal headers show a confirm button while one is active; pressing it leaves
// the field, which commits.
import { createStore, useStore } from 'zustand';

export interface ActiveFieldBinding {
  /** The edit identity the field had when the edit began. */
  identity: string;
  /** Drops the draft, so that leaving the field does not commit it. */
  cancelEdit(): void;
}

export interface ActiveNumberFieldState {
  field: HTMLInputElement | null;
  binding: ActiveFieldBinding | null;
  begin(field: HTMLInputElement, binding: ActiveFieldBinding): void;
  update(field: HTMLInputElement, binding: ActiveFieldBinding): void;
  end(field: HTMLInputElement): void;
  /** Leaves the active field (its blur commits) and forgets it. */
  endAndBlur(): void;
}

export const activeNumberField = createStore<ActiveNumberFieldState>()((set, get) => ({
  field: null,
  binding: null,
  begin(field, binding) {
    if (get().field === field) return;
    set({ field, binding });
  },
  update(field, binding) {
    if (get().field === field) set({ binding });
  },
  end(field) {
    if (get().field === field) set({ field: null, binding: null });
  },
  endAndBlur() {
    const { field } = get();
    set({ field: null, binding: null });
    field?.blur();
  },
}));

export function useActiveNumberField<T>(select: (state: ActiveNumberFieldState) => T): T {
  return useStore(activeNumberField, select);
}
