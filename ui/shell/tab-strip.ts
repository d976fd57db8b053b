// What the tab bar shows: design tabs in the editor's order, then the
// stitch-file tabs, and the rules for closing and adding tabs. The tab
// bar's component only draws this and forwards presses.
import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import type { EditorStoreState } from '../editor/store/editor-store';
import type { StitchFileState } from '../stitch-files/stitch-file-store';

export type TabKind = 'design' | 'stitch';

export interface StripTab {
  readonly kind: TabKind;
  readonly id: string;
  /** Empty for a design without a name; the bar shows "tabs.untitled" then. */
  readonly name: string;
  readonly dirty: boolean;
  readonly active: boolean;
  readonly closable: boolean;
}

export interface Strip {
  readonly tabs: readonly StripTab[];
  /** Design tabs and stitch-file tabs together have reached the limit. */
  readonly full: boolean;
}

export function tabStrip(editor: EditorStoreState, files: StitchFileState): Strip {
  const stitchOpen = files.tabs.length > 0;
  // A design tab can be closed only while another document stays open.
  const designClosable = editor.tabs.length > 1 || stitchOpen;
  const design = editor.tabInfo().map<StripTab>((tab) => ({
    kind: 'design',
    id: tab.id,
    name: tab.name.trim(),
    dirty: tab.dirty,
    active: files.activeId === null && tab.id === editor.activeTabId,
    closable: designClosable,
  }));
  const stitch = files.tabs.map<StripTab>((id) => {
    const tab = files.docs[id]!;
    return { kind: 'stitch', id, name: tab.doc.name, dirty: tab.doc !== tab.saved, active: files.activeId === id, closable: true };
  });
  return { tabs: [...design, ...stitch], full: editor.tabs.length + files.tabs.length >= MAX_OPEN_TABS };
}

export interface TabRoads {
  readonly editor: () => EditorStoreState;
  readonly files: () => StitchFileState;
  /**
   * Asks before the unsaved work of `tab` is dropped: true closes it now;
   * false keeps it, and a question that is still open may close it later
   * with `discardStripTab`.
   */
  readonly confirmDiscard: (tab: StripTab) => boolean;
}

/** Shows a tab; activating a design tab leaves the stitch-file view. */
export function activateTab(roads: TabRoads, tab: Pick<StripTab, 'kind' | 'id'>): void {
  if (tab.kind === 'stitch') return roads.files().setActive(tab.id);
  const files = roads.files();
  if (files.activeId === null && roads.editor().activeTabId === tab.id) return;
  if (files.activeId !== null) files.setActive(null);
  roads.editor().switchTab(tab.id);
}

/** Closes a tab after asking when it holds unsaved changes; answers whether it closed. */
export function closeStripTab(roads: TabRoads, tab: StripTab): boolean {
  if (!tab.closable || (tab.dirty && !roads.confirmDiscard(tab))) return false;
  return discardStripTab(roads, tab);
}

/** Closes a tab without asking, its unsaved work with it; answers whether it closed. */
export function discardStripTab(roads: TabRoads, tab: StripTab): boolean {
  if (!tab.closable) return false;
  const files = roads.files();
  if (tab.kind === 'stitch') {
    // The window never stands empty: a design tab takes the last document's place.
    if (files.tabs.length === 1 && roads.editor().tabs.length === 0) roads.editor().newTab();
    roads.files().closeTab(tab.id);
    return true;
  }
  const editor = roads.editor();
  if (editor.tabs.length === 1 && files.activeId === null && files.tabs.length > 0) files.setActive(files.tabs[0]!);
  roads.editor().closeTab(tab.id);
  return true;
}

/** Adds a design tab unless the limit is reached; answers whether it did. */
export function addDesignTab(roads: TabRoads): boolean {
  const editor = roads.editor();
  if (editor.tabLimitReached()) return false;
  const hadDesign = editor.tabs.length > 0;
  editor.newTab();
  if (!hadDesign) roads.files().setActive(null);
  return true;
}

/** The rename of a tab: the trimmed name, or null when nothing would change. */
export function renamedTo(text: string): string | null {
  const name = text.trim();
  return name === '' ? null : name;
}

/** Where a dragged tab scrolls the strip by itself: zones this wide at both ends. */
export const EDGE_ZONE_PX = 56;
const EDGE_SPEED_PX_S = 700;
/** A slow frame moves the strip no further than this much time would. */
export const EDGE_STEP_CAP_S = 0.05;

/**
 * The strip's own scroll speed in px/s while a tab is dragged at `x`:
 * 700 × p², p how deep the pointer is in an edge zone; negative to the left.
 */
export function edgeScrollSpeed(x: number, left: number, right: number): number {
  const zone = Math.min(EDGE_ZONE_PX, (right - left) / 2);
  if (zone <= 0) return 0;
  const speed = (into: number) => EDGE_SPEED_PX_S * Math.min(1, into / zone) ** 2;
  if (x < left + zone) return -speed(left + zone - x);
  if (x > right - zone) return speed(x - (right - zone));
  return 0;
}
