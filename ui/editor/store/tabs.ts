// Design tabs: opening, switching, closing, restoring after a crash, and the
// save hand-over. Each function answers the change to merge, or null.
import type { Project } from '../../model/project';
import { documentReferenceRoot, isDocumentReference } from '../../host/document-refs';
import type { EditorEnv } from './editor-env';
import { type EditorChange, type EditorFields, type TabSession, captureTabSession, freshSession, pushPast } from './editor-state';

export interface TabInfo {
  readonly id: string;
  readonly name: string;
  readonly dirty: boolean;
}

export interface RestoredTab {
  readonly id: string;
  readonly project: Project;
  readonly filePath?: string | null;
  /** The project equals its file; otherwise the tab comes back unsaved. */
  readonly saved?: boolean;
}

export function newProject(env: EditorEnv): Project {
  return env.core.newProject({ defaultPalette: env.settings.defaultPalette(), defaultHoop: env.settings.defaultHoop() });
}

/** The active tab put away beside the others, when there is one. */
function storedSessions(state: EditorFields): Record<string, TabSession> {
  const sessions = { ...state.sessions };
  if (state.activeTabId !== '') sessions[state.activeTabId] = captureTabSession(state);
  return sessions;
}

function activate(sessions: Record<string, TabSession>, id: string): Partial<EditorFields> {
  const { [id]: session, ...rest } = sessions;
  return { ...session!, activeTabId: id, sessions: rest };
}

export function newTab(env: EditorEnv, state: EditorFields): EditorChange {
  const id = env.newId();
  return { ...freshSession(newProject(env)), sessions: storedSessions(state), tabs: [...state.tabs, id], activeTabId: id };
}

export function openProjectInNewTab(
  env: EditorEnv,
  state: EditorFields,
  project: Project,
  filePath: string | null = null,
  tabId?: string,
): EditorChange {
  if (tabId !== undefined && state.tabs.includes(tabId)) return null;
  const id = tabId ?? env.newId();
  return {
    ...freshSession(structuredClone(project), filePath),
    sessions: storedSessions(state),
    tabs: [...state.tabs, id],
    activeTabId: id,
    fitRequest: state.fitRequest + 1,
  };
}

export function switchTab(state: EditorFields, id: string): EditorChange {
  if (id === state.activeTabId || !state.sessions[id]) return null;
  return activate(storedSessions(state), id);
}

export function closeTab(state: EditorFields, id: string, stitchTabsOpen: boolean): EditorChange {
  const at = state.tabs.indexOf(id);
  if (at < 0) return null;
  if (state.tabs.length === 1) {
    if (!stitchTabsOpen) return null;
    // The closed tab's fields stay until another design tab is activated.
    const { [id]: _closed, ...sessions } = state.sessions;
    return { tabs: [], sessions, activeTabId: '' };
  }
  const tabs = state.tabs.filter((t) => t !== id);
  if (id !== state.activeTabId) {
    const { [id]: _closed, ...sessions } = state.sessions;
    return { tabs, sessions };
  }
  return { ...activate({ ...state.sessions }, tabs[Math.min(at, tabs.length - 1)]!), tabs };
}

function samePath(a: string | null, b: string): boolean {
  return a !== null && documentReferenceRoot(a) === documentReferenceRoot(b);
}

export function tabIdForPath(state: EditorFields, path: string): string | null {
  if (state.activeTabId !== '' && samePath(state.filePath, path)) return state.activeTabId;
  return state.tabs.find((id) => id !== state.activeTabId && samePath(state.sessions[id]?.filePath ?? null, path)) ?? null;
}

export function closeTabForPath(env: EditorEnv, state: EditorFields, path: string, stitchTabsOpen: boolean): EditorChange {
  const id = tabIdForPath(state, path);
  if (id === null) return null;
  if (state.tabs.length === 1 && !stitchTabsOpen) return freshSession(newProject(env));
  return closeTab(state, id, stitchTabsOpen);
}

export function reorderTab(state: EditorFields, id: string, beforeId: string | null): EditorChange {
  if (!state.tabs.includes(id) || id === beforeId || (beforeId !== null && !state.tabs.includes(beforeId))) return null;
  const rest = state.tabs.filter((t) => t !== id);
  const at = beforeId === null ? rest.length : rest.indexOf(beforeId);
  const tabs = [...rest.slice(0, at), id, ...rest.slice(at)];
  return tabs.every((t, i) => t === state.tabs[i]) ? null : { tabs };
}

/** Every design tab in order with its name and whether it is dirty. */
export function tabInfo(state: EditorFields): TabInfo[] {
  return state.tabs.map((id) => {
    const tab = id === state.activeTabId ? state : state.sessions[id];
    return { id, name: tab?.project.designName ?? '', dirty: !!tab && tab.project !== tab.savedRef };
  });
}

export function anyDirty(state: EditorFields): boolean {
  if (state.activeTabId !== '' && state.project !== state.savedRef) return true;
  return Object.values(state.sessions).some((tab) => tab.project !== tab.savedRef);
}

// A start tab nobody worked in gives way to restored tabs.
function untouchedStartTab(state: EditorFields): boolean {
  return (
    state.tabs.length === 1 &&
    state.activeTabId === state.tabs[0] &&
    Object.keys(state.sessions).length === 0 &&
    state.project.objects.length === 0 &&
    state.project.image === null &&
    state.past.length === 0
  );
}

export function restoreSession(state: EditorFields, entries: readonly RestoredTab[], preferredId?: string): EditorChange {
  const fresh = entries.filter((entry) => !state.tabs.includes(entry.id));
  if (fresh.length === 0) return null;
  const replace = untouchedStartTab(state);
  const sessions = replace ? {} : storedSessions(state);
  const existing = replace ? [] : [...state.tabs];
  for (const entry of fresh) {
    // A plain path of an earlier run is not chosen in this one, so the tab saves through Save As.
    const filePath = isDocumentReference(entry.filePath) ? entry.filePath : null;
    const session = freshSession(entry.project, filePath);
    // A saved reference of another identity marks the tab unsaved until its next save.
    sessions[entry.id] = entry.saved ? session : { ...session, savedRef: { ...entry.project } };
  }
  const tabs = [...existing, ...fresh.map((entry) => entry.id)];
  const active = preferredId !== undefined && tabs.includes(preferredId) ? preferredId : fresh[0]!.id;
  if (!sessions[active]) return { tabs, sessions };
  return { ...activate(sessions, active), tabs };
}

/**
 * The save of `tabId` finished: `started` is its project when the save
 * began, `saved` the project as written. An edit made meanwhile stays and
 * leaves the tab dirty.
 */
export function completeSave(state: EditorFields, tabId: string, started: Project, saved: Project, path: string): EditorChange {
  const active = tabId === state.activeTabId && tabId !== '';
  const tab: TabSession | undefined = active ? state : state.sessions[tabId];
  if (!tab || !state.tabs.includes(tabId)) return null;
  const unchanged = tab.project === started;
  const renamed = unchanged && saved.designName !== started.designName;
  const next: TabSession = {
    ...captureTabSession(tab),
    project: unchanged ? saved : tab.project,
    savedRef: saved,
    filePath: path,
    ...(renamed ? { past: pushPast(tab.past, started), future: [] } : {}),
  };
  return active ? next : { sessions: { ...state.sessions, [tabId]: next } };
}
