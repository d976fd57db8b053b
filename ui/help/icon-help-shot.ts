// The screenshot mode of the icon help: a page address with the query
// parameter "iconhelp" gets `__iconHelpShot(page)`, which opens the project
// pages on that page for a picture of the window.
import type { IconHelpStore } from './icon-help';

declare global {
  interface Window {
    __iconHelpShot?: (page: number) => void;
  }
}

export function iconHelpShotMode(search = typeof location === 'undefined' ? '' : location.search): boolean {
  return new URLSearchParams(search).has('iconhelp');
}

/** Installs the hook; answers its removal. */
export function installIconHelpShot(store: IconHelpStore): () => void {
  window.__iconHelpShot = (page) => {
    const state = store.getState();
    if (state.open) state.close();
    store.getState().toggle('project', page);
  };
  return () => {
    delete window.__iconHelpShot;
  };
}
