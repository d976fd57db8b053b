// The recent designs: up to eight designs kept whole (name and project file
// text) in the session slot "hemforge:recent", newest first, one entry a
// name. They need no file: opening one opens its text in a new tab.
//
//   rememberRecent(storage, core, project);      // after a save, or after opening a file
//   readRecents(storage);                        // [{name, content, ts}, …]
import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import { translate } from '../messages/i18n';
import type { Project } from '../model/project';
import type { DocumentWindow } from '../window/document-window';
import type { RecoveryStorage } from '../window/recovery-slots';

export const RECENT_SLOT = 'hemforge:recent';
export const RECENT_LIMIT = 8;

export interface RecentDesign {
  readonly name: string;
  readonly content: string;
  readonly ts: number;
}

export interface ProjectWriter {
  serializeProject(project: Project): string;
}

export function readRecents(storage: RecoveryStorage): RecentDesign[] {
  const text = storage.getItem(RECENT_SLOT);
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as RecentDesign[]) : [];
  } catch {
    return [];
  }
}

function put(storage: RecoveryStorage, name: string, content: string, now: number): void {
  const kept = readRecents(storage).filter((entry) => entry.name !== name);
  const list = [{ name, content, ts: now }, ...kept].slice(0, RECENT_LIMIT);
  storage.setItem(RECENT_SLOT, JSON.stringify(list));
}

/** Puts the design in front; without its backdrop when it cannot be kept with it; silently nothing when neither works. */
export function rememberRecent(storage: RecoveryStorage, writer: ProjectWriter, project: Project, now = Date.now()): void {
  const name = project.designName || 'Design';
  for (const form of [project, { ...project, image: null }]) {
    try {
      put(storage, name, writer.serializeProject(form), now);
      return;
    } catch {
      // The next form, or nothing.
    }
  }
}

export function clearRecents(storage: RecoveryStorage): void {
  try {
    storage.removeItem(RECENT_SLOT);
  } catch {
    // Before the session storage began there is nothing to clear.
  }
}

/** Opens a recent design in a new tab without a file, so its first save asks where. */
export function openRecent(window: DocumentWindow, content: string, name: string): void {
  const { editor, core, notify } = window;
  if (editor.getState().tabLimitReached()) {
    notify('err', translate('tabs.limitReached', { n: MAX_OPEN_TABS }));
    return;
  }
  let project: Project;
  try {
    project = core.parseProject(content);
  } catch (error) {
    notify('err', translate('project.errOpen', { msg: error instanceof Error ? error.message : String(error) }));
    return;
  }
  editor.getState().openProjectInNewTab(project, null);
  notify('ok', translate('project.opened', { name }));
}
