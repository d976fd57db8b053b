// Bringing the tabs of the last session back from the session slots, once
// per page load: the design tabs (or, from older versions, one bare project
// file) and the stitch-file tabs. A tab that no longer reads is left out;
// the others come back, each unsaved unless it was stored while it equalled
// its file or holds nothing: the slot may hold work that never reached the
// file.
import type { Project } from '../model/project';
import type { RestoredStitchTab } from '../stitch-files/stitch-file-store';
import type { RestoredTab } from '../editor/store/tabs';
import { ACTIVE_SLOT, DESIGN_SLOT, STITCH_SLOT } from './autosave';
import { isDocumentReference } from '../host/document-refs';
import type { DocumentWindow } from '../window/document-window';

/** A design worth bringing back: it has an object or a backdrop image. */
export function hasDesignContent(project: Project): boolean {
  return project.objects.length > 0 || project.image !== null;
}

type Element = Record<string, unknown>;

const elementsOf = (value: unknown): Element[] =>
  Array.isArray((value as Element | null)?.tabs) ? ((value as Element).tabs as unknown[]).filter((t): t is Element => !!t && typeof t === 'object') : [];

function restoreDesignTabs(target: DocumentWindow): boolean {
  const text = target.storage.getItem(DESIGN_SLOT);
  if (text === null) return false;
  const value: unknown = JSON.parse(text);
  if (!Array.isArray((value as Element | null)?.tabs)) {
    const project = target.core.parseProject(text);
    if (!hasDesignContent(project)) return false;
    target.editor.getState().loadProject(project);
    return true;
  }
  const elements = elementsOf(value);
  const active = target.storage.getItem(ACTIVE_SLOT);
  const stored = (value as Element).activeId;
  const activeId = active !== null && elements.some((tab) => tab.id === active) ? active : typeof stored === 'string' ? stored : null;
  const tabs: RestoredTab[] = [];
  for (const tab of elements) {
    if (typeof tab.id !== 'string' || tab.id === '' || typeof tab.project !== 'string') continue;
    let project: Project;
    try {
      project = target.core.parseProject(tab.project);
    } catch {
      continue;
    }
    // An empty design holds no work to lose, so it never asks to be saved.
    const saved = tab.saved === true || !hasDesignContent(project);
    tabs.push({ id: tab.id, project, filePath: isDocumentReference(tab.filePath) ? tab.filePath : null, saved });
  }
  if (!tabs.some((tab) => hasDesignContent(tab.project) || tab.filePath)) return false;
  target.editor.getState().restoreSession(tabs, activeId ?? undefined);
  return true;
}

function restoreStitchTabs(target: DocumentWindow): boolean {
  const text = target.storage.getItem(STITCH_SLOT);
  if (text === null) return false;
  const value: unknown = JSON.parse(text);
  const tabs: RestoredStitchTab[] = [];
  for (const tab of elementsOf(value)) {
    try {
      const doc = target.core.parseStitchDoc(tab.doc as string);
      tabs.push({ id: String(tab.id), doc, ...(isDocumentReference(tab.filePath) ? { filePath: tab.filePath } : {}) });
    } catch {
      // Left out; the others come back.
    }
  }
  if (tabs.length === 0) return false;
  const activeId = (value as Element).activeId;
  target.stitchFiles.getState().restoreSession(tabs, typeof activeId === 'string' ? activeId : null);
  return true;
}

/** The two restores of one page load; a later call of either answers false. */
export function createSessionRestore() {
  let designsDone = false;
  let stitchDone = false;
  const once = (run: () => boolean): boolean => {
    try {
      return run();
    } catch {
      return false;
    }
  };
  return {
    restoreAutosave(target: DocumentWindow): boolean {
      if (designsDone) return false;
      designsDone = true;
      return once(() => restoreDesignTabs(target));
    },
    restoreStitchSession(target: DocumentWindow): boolean {
      if (stitchDone) return false;
      stitchDone = true;
      return once(() => restoreStitchTabs(target));
    },
  };
}
