// The icon help's pages and its open state: which screen area's icons are
// explained, paged through cyclically. Opening docks a floating objects panel
// (its buttons are explained where they sit in the sidebar) and closing floats
// it again.
import { createStore } from 'zustand/vanilla';
import type { IconHelpPage } from './icon-help-layout';

export const ICON_HELP_PAGES: Readonly<Record<'project', readonly IconHelpPage[]>> = {
  project: [
    { id: 'tools', side: 'right', keys: ['select', 'node', 'pen', 'freehand', 'line', 'rect', 'ellipse', 'pan', 'knife', 'measure', 'text', 'applique'] },
    { id: 'shape', side: 'right', keys: ['mirrorH', 'mirrorV', 'bool-difference', 'bool-union', 'bool-intersect', 'bool-exclude', 'knockout'] },
    {
      id: 'view',
      side: 'left',
      keys: ['dark', 'stitchview', 'resetview', 'rotate', 'dim', 'snap', 'nodesnap', 'finger', 'freeclose', 'knifepath', 'freestitch', 'freecolor'],
    },
    { id: 'objects', side: 'left', attach: 'top', spread: true, keys: ['objGroup', 'objUngroup', 'objLocate', 'objBastingFrame', 'objOptimize', 'objShowAll'] },
  ],
};

export type IconHelpContext = keyof typeof ICON_HELP_PAGES;

/** What the icon help does to the objects panel. */
export interface ObjectsPanelDock {
  isFloating(): boolean;
  dock(): void;
  float(): void;
}

export interface IconHelpState {
  readonly open: boolean;
  readonly page: number;
  readonly pages: readonly IconHelpPage[];
  readonly wasFloating: boolean;
  /** Closes when open; otherwise opens the context's first page (or `page`). */
  toggle(context: IconHelpContext, page?: number): void;
  close(): void;
  next(): void;
  prev(): void;
}

const NO_DOCK: ObjectsPanelDock = { isFloating: () => false, dock: () => {}, float: () => {} };

export function createIconHelpStore(panel: ObjectsPanelDock = NO_DOCK) {
  return createStore<IconHelpState>()((set, get) => ({
    open: false,
    page: 0,
    pages: [],
    wasFloating: false,
    toggle: (context, page = 0) => {
      if (get().open) return get().close();
      const pages = ICON_HELP_PAGES[context];
      const wasFloating = panel.isFloating();
      if (wasFloating) panel.dock();
      set({ open: true, pages, page: ((page % pages.length) + pages.length) % pages.length, wasFloating });
    },
    close: () => {
      if (!get().open) return;
      if (get().wasFloating) panel.float();
      set({ open: false, wasFloating: false });
    },
    next: () => set((s) => ({ page: s.pages.length ? (s.page + 1) % s.pages.length : 0 })),
    prev: () => set((s) => ({ page: s.pages.length ? (s.page - 1 + s.pages.length) % s.pages.length : 0 })),
  }));
}

export type IconHelpStore = ReturnType<typeof createIconHelpStore>;
