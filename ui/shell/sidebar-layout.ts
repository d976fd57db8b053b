// The sidebar's choices: which panels its rail lists, which one is shown,
// the remembered panel and the width, each read from web storage once.

export const SIDEBAR_PANELS = ['props', 'objects', 'design', 'rehoop', 'preview', 'film', 'fonts', 'check'] as const;
export type SidebarPanel = (typeof SIDEBAR_PANELS)[number];

export const PANEL_KEY = 'hemforge.sidebarPanel';
export const WIDTH_KEY = 'hemforge.sidebarWidth';
/** Below this window width the sidebar starts collapsed. */
export const NARROW_WINDOW_PX = 900;
const MIN_WIDTH_PX = 280;
const MAX_WIDTH_PX = 640;
/** The canvas keeps at least this much of the window beside the sidebar. */
const CANVAS_ROOM_PX = 480;

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

function read(storage: Storage, key: string): string | null | undefined {
  try {
    return storage.getItem(key);
  } catch {
    return undefined; // an unreadable store counts like a strange value
  }
}

/** The panel chosen at start: null for collapsed. */
export function initialPanel(storage: Storage, windowWidth: number): SidebarPanel | null {
  const stored = read(storage, PANEL_KEY);
  if (stored === null) return windowWidth < NARROW_WINDOW_PX ? null : 'props';
  if (stored === '') return null;
  return (SIDEBAR_PANELS as readonly string[]).includes(stored ?? '') ? (stored as SidebarPanel) : 'props';
}

export function storePanel(storage: Storage, panel: SidebarPanel | null): void {
  try {
    storage.setItem(PANEL_KEY, panel ?? '');
  } catch {
    // A full or closed store loses only the choice.
  }
}

/** The rail's panels: the re-hooping panel only while re-hooping is on, none of those that float. */
export function railPanels(multiHoop: boolean, floating: ReadonlySet<string>): SidebarPanel[] {
  return SIDEBAR_PANELS.filter((id) => (id !== 'rehoop' || multiHoop) && !floating.has(id));
}

/** The arrangement sessions that run over the canvas; in a narrow window they take the sidebar's room. */
export interface Sessions {
  readonly linear: boolean;
  readonly spread: boolean;
}

/** The docked panel: the chosen one while the rail lists it and no session needs a narrow window's room. */
export function shownPanel(
  chosen: SidebarPanel | null,
  rail: readonly SidebarPanel[],
  narrow = false,
  sessions: Sessions = { linear: false, spread: false },
): SidebarPanel | null {
  if (narrow && (sessions.linear || sessions.spread)) return null;
  return chosen !== null && rail.includes(chosen) ? chosen : null;
}

/** What a rail button press does: the panel chosen next, and the session it ends to make room. */
export function railPress(
  shown: SidebarPanel | null,
  pressed: SidebarPanel,
  narrow: boolean,
  sessions: Sessions,
): { readonly chosen: SidebarPanel | null; readonly end: keyof Sessions | null } {
  if (narrow && sessions.spread) return { chosen: pressed, end: 'spread' };
  if (narrow && sessions.linear) return { chosen: pressed, end: 'linear' };
  return { chosen: shown === pressed ? null : pressed, end: null };
}

/** A width the window allows: 280 to 640 px, and never so wide that the canvas has under 480 px. */
export function clampWidth(width: number, windowWidth: number): number {
  const max = Math.min(MAX_WIDTH_PX, Math.max(MIN_WIDTH_PX, windowWidth - CANVAS_ROOM_PX));
  return Math.min(max, Math.max(MIN_WIDTH_PX, Math.round(width)));
}

/** The stored width when there is a usable one. */
export function storedWidth(storage: Storage): number | null {
  const value = Number(read(storage, WIDTH_KEY) ?? NaN);
  return Number.isFinite(value) && value > 0 ? value : null;
}
