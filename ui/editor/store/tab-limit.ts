// The limit of open documents, which every road that opens one checks
// before it opens anything: design and stitch-file tabs count together.
import { MAX_OPEN_TABS } from './editor-state';
import type { EditorStore } from './editor-store';

/** The message key and parameters shown at the limit. */
export class TabLimitError extends Error {
  override readonly name = 'TabLimitError';
  readonly params = { n: MAX_OPEN_TABS };

  constructor() {
    super('tabs.limitReached');
  }
}

/** Throws TabLimitError when no further document may be opened. */
export function ensureTabRoom(editor: EditorStore): void {
  if (editor.getState().tabLimitReached()) throw new TabLimitError();
}
