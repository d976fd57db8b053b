// The autosaves of the open tabs into the session slots: the design tabs in
// "hemforge.autosave" (the active tab's id alone in
// "hemforge.autosave.active" when only that changed), the stitch-file tabs
// in "hemforge.stitchSession". Writes wait 800 ms after the last change,
// serialise only projects that changed, and give up backdrop images first,
// then the other tabs, when the full session cannot be stored.
//
//   const stop = startAutosave(window, (level) => showPartial(level));
import { isDocumentReference } from '../host/document-refs';
import type { DocumentWindow } from '../window/document-window';
import type { RecoveryStorage } from '../window/recovery-slots';
import type { Project } from '../model/project';
import type { Core } from '../engine/core';

export const DESIGN_SLOT = 'hemforge.autosave';
export const ACTIVE_SLOT = 'hemforge.autosave.active';
export const STITCH_SLOT = 'hemforge.stitchSession';
export const AUTOSAVE_DELAY_MS = 800;

/** How much of the design session the last write could keep. */
export type AutosaveLevel = 'full' | 'withoutImages' | 'activeTabOnly' | 'failed';

export interface DesignTab {
  readonly id: string;
  readonly project: Project;
  readonly filePath?: string;
  /** The tab held exactly what its file holds when it was stored. */
  readonly saved?: boolean;
}

export interface AutosaveMemo {
  bodies: string;
}

// Records never change, so a project's text in either form is made once.
const fullTexts = new WeakMap<Project, string>();
const imagelessTexts = new WeakMap<Project, string>();

function projectText(core: Pick<Core, 'serializeProject'>, project: Project, withoutImages: boolean): string {
  const cache = withoutImages ? imagelessTexts : fullTexts;
  let text = cache.get(project);
  if (text === undefined) {
    text = core.serializeProject(withoutImages ? { ...project, image: null } : project);
    cache.set(project, text);
  }
  return text;
}

/** Every design tab in tab order; only document references travel as file paths. */
export function collectDesignTabs(target: Pick<DocumentWindow, 'editor'>): DesignTab[] {
  const state = target.editor.getState();
  const out: DesignTab[] = [];
  for (const id of state.tabs) {
    const tab = id === state.activeTabId ? state : state.sessions[id];
    if (!tab?.project) continue;
    const saved = tab.project === tab.savedRef && tab.filePath !== null;
    out.push({ id, project: tab.project, ...(isDocumentReference(tab.filePath) ? { filePath: tab.filePath } : {}), ...(saved ? { saved } : {}) });
  }
  return out;
}

export function joinTabBodies(core: Pick<Core, 'serializeProject'>, tabs: readonly DesignTab[], withoutImages: boolean): string {
  return tabs
    .map((tab) =>
      JSON.stringify({
        id: tab.id,
        project: projectText(core, tab.project, withoutImages),
        ...(tab.filePath !== undefined ? { filePath: tab.filePath } : {}),
        ...(tab.saved ? { saved: true } : {}),
      }),
    )
    .join(',');
}

export function writeAutosave(
  core: Pick<Core, 'serializeProject'>,
  storage: RecoveryStorage,
  tabs: readonly DesignTab[],
  activeId: string,
  memo: AutosaveMemo,
): AutosaveLevel {
  if (tabs.length === 0) {
    try {
      storage.removeItem(DESIGN_SLOT);
      storage.removeItem(ACTIVE_SLOT);
    } catch {
      // Nothing stored yet: nothing to remove.
    }
    memo.bodies = '';
    return 'full';
  }
  const attempt = (list: readonly DesignTab[], withoutImages: boolean): boolean => {
    try {
      const bodies = joinTabBodies(core, list, withoutImages);
      if (!withoutImages && bodies !== '' && bodies === memo.bodies) {
        storage.setItem(ACTIVE_SLOT, activeId);
        return true;
      }
      storage.setItem(DESIGN_SLOT, `{"v":2,"activeId":${JSON.stringify(activeId)},"tabs":[${bodies}]}`);
      if (!withoutImages) {
        memo.bodies = bodies;
        storage.removeItem(ACTIVE_SLOT);
      }
      return true;
    } catch {
      return false;
    }
  };
  if (attempt(tabs, false)) return 'full';
  if (attempt(tabs, true)) return 'withoutImages';
  const active = tabs.filter((tab) => tab.id === activeId);
  if (active.length > 0 && (attempt(active, false) || attempt(active, true))) return 'activeTabOnly';
  return 'failed';
}

/** Calls `write` 800 ms after the last `touch`, or at once when the page is hidden. */
function throttledWriter(write: () => void) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const flush = () => {
    if (timer === null) return;
    clearTimeout(timer);
    timer = null;
    write();
  };
  const onHidden = () => {
    if (document.visibilityState === 'hidden') flush();
  };
  const listening = typeof window !== 'undefined' && typeof document !== 'undefined';
  if (listening) {
    window.addEventListener('pagehide', flush);
    document.addEventListener('visibilitychange', onHidden);
  }
  return {
    touch() {
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        write();
      }, AUTOSAVE_DELAY_MS);
    },
    stop() {
      if (listening) {
        window.removeEventListener('pagehide', flush);
        document.removeEventListener('visibilitychange', onHidden);
      }
      flush();
    },
  };
}

/** The design autosave; each degraded level is reported once in its life. Answers the stop function. */
export function startAutosave(target: DocumentWindow, onLevel: (level: AutosaveLevel) => void): () => void {
  const memo: AutosaveMemo = { bodies: '' };
  const reported = new Set<AutosaveLevel>();
  // A save changes only the saved reference, and the slot must learn that the tab now equals its file.
  const watched = (s: ReturnType<DocumentWindow['editor']['getState']>) => [s.project, s.tabs, s.activeTabId, s.sessions, s.filePath, s.savedRef];
  let last = watched(target.editor.getState());
  const writer = throttledWriter(() => {
    const state = target.editor.getState();
    const level = writeAutosave(target.core, target.storage, collectDesignTabs(target), state.activeTabId, memo);
    if (level !== 'full' && !reported.has(level)) {
      reported.add(level);
      onLevel(level);
    }
  });
  const unsubscribe = target.editor.subscribe((state) => {
    const next = watched(state);
    if (next.every((value, i) => value === last[i])) return;
    last = next;
    writer.touch();
  });
  return () => {
    unsubscribe();
    writer.stop();
  };
}

/** The stitch-file tabs' autosave; failures are ignored. Answers the stop function. */
export function startStitchSessionAutosave(target: DocumentWindow): () => void {
  const files = target.stitchFiles;
  let last = [files.getState().docs, files.getState().activeId] as const;
  const writer = throttledWriter(() => {
    try {
      const { tabs, docs, activeId } = files.getState();
      const stored = tabs
        .filter((id) => docs[id])
        .map((id) => {
          const tab = docs[id]!;
          const doc = target.core.serializeStitchDoc(tab.doc);
          return { id, doc, ...(isDocumentReference(tab.filePath) ? { filePath: tab.filePath } : {}) };
        });
      if (stored.length > 0) target.storage.setItem(STITCH_SLOT, JSON.stringify({ tabs: stored, activeId }));
      else target.storage.removeItem(STITCH_SLOT);
    } catch {
      // The slot keeps its last text.
    }
  });
  const unsubscribe = files.subscribe((state) => {
    if (state.docs === last[0] && state.activeId === last[1]) return;
    last = [state.docs, state.activeId];
    writer.touch();
  });
  return () => {
    unsubscribe();
    writer.stop();
  };
}
