// The state of the design editor of one window: the active tab's fields
// stand directly in the store, every other design tab waits as a TabSession.
import type { SymmetryCopyData } from '../../engine/operations/files';
import type { PaletteEntry } from '../../model/palette';
import type { DesignObject, Project } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { TextCopies } from '../lettering';

/** Undo snapshots kept per tab. */
export const UNDO_LIMIT = 100;
/** Design tabs and stitch-file tabs together. */
export const MAX_OPEN_TABS = 10;

export type ToolName =
  | 'select' | 'node' | 'pen' | 'line' | 'rect' | 'ellipse' | 'pan'
  | 'freehand' | 'shape' | 'knife' | 'measure' | 'eyedropper' | 'fillAngle';

/** Copied objects in stitch order, with what pasting them into any tab needs. */
export interface ObjectClipboard {
  readonly objects: readonly DesignObject[];
  /** The palette entries they use. */
  readonly colors: readonly PaletteEntry[];
  /** The registry, group names and shape generators of the project copied from. */
  readonly symmetryData: SymmetryCopyData;
  readonly textCopies?: TextCopies;
}

/** A copied stitch style: parameters and colour. */
export interface StyleClipboard {
  readonly params: StitchParams;
  readonly colorId: string;
}

/** What a design tab keeps while another tab is in front. */
export interface TabSession {
  readonly project: Project;
  readonly selection: readonly string[];
  readonly imageSelected: boolean;
  readonly past: readonly Project[];
  readonly future: readonly Project[];
  /** The project as last saved or loaded: the tab is dirty when `project` is not this very record. */
  readonly savedRef: Project;
  readonly filePath: string | null;
}

export interface EditorFields extends TabSession {
  readonly activeTool: ToolName;
  readonly clipboard: ObjectClipboard | null;
  readonly styleClipboard: StyleClipboard | null;
  /** Raised whenever a loaded design should be fitted into the view. */
  readonly fitRequest: number;
  readonly tabs: readonly string[];
  /** Empty while only stitch-file tabs are open. */
  readonly activeTabId: string;
  readonly sessions: Readonly<Record<string, TabSession>>;
  /** The last refusal of a symmetry rule, as its message key; cleared by the next successful commit. */
  readonly symmetryError: string | null;
}

/** A change of the store: merged in one update, or nothing at all when null. */
export type EditorChange = Partial<EditorFields> | null;

const TAB_FIELDS = ['project', 'selection', 'imageSelected', 'past', 'future', 'savedRef', 'filePath'] as const;

export function captureTabSession(state: TabSession): TabSession {
  const out: Record<string, unknown> = {};
  for (const key of TAB_FIELDS) out[key] = state[key];
  return out as unknown as TabSession;
}

/** A clean tab holding `project`. */
export function freshSession(project: Project, filePath: string | null = null): TabSession {
  return { project, selection: [], imageSelected: false, past: [], future: [], savedRef: project, filePath };
}

/** `past` with `project` appended, the oldest snapshots dropped beyond the limit. */
export function pushPast(past: readonly Project[], project: Project): Project[] {
  const out = [...past, project];
  return out.length > UNDO_LIMIT ? out.slice(out.length - UNDO_LIMIT) : out;
}
