// The stitch-file store's edits of the front document and the tab upkeep
// the save and open roads ask for. Every edit that changes something is
// one undo step and passes the document update (palette completion and
// recent colours); one that changes nothing takes no step.
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { PaletteEntry } from '../model/palette';
import { documentReferenceRoot } from '../host/document-refs';
import * as edits from './block-edits';
import type { EditEngine } from './block-edits';

export interface StitchFileEdits {
  rename(name: string): void;
  renameBlock(id: string, name: string): void;
  toggleHidden(id: string): void;
  sortByColor(): void;
  recolorSelected(colour: string | PaletteEntry): void;
  setColor(id: string, hex: string): void;
  reorder(from: number, to: number): void;
  reorderMany(ids: readonly string[], index: number): void;
  mergeSameColor(): void;
  /** The pairs mergeSameColor would join in the front document. */
  sameColorPairs(): number;
  mergeUp(id: string): void;
  split(id: string, at: number): void;
  splitJumps(id: string): void;
  toggleTrim(id: string, at: number): void;
  remove(id: string): void;
  addPaletteColor(colour: string | PaletteEntry): void;
  removePaletteColor(idOrHex: string): void;
  /** Throws "invalid palette ids", "invalid replacement" or "used colour needs replacement", changing nothing. */
  applyThreadPalette(palette: readonly unknown[], replacements: Readonly<Record<string, string>>): void;
  tabInfo(): { id: string; name: string; dirty: boolean }[];
  docIdForPath(path: string): string | null;
  closeDocForPath(path: string): void;
  setDocFilePath(path: string): void;
  markSaved(): void;
}

interface Tab {
  readonly id: string;
  readonly doc: StitchDoc;
  readonly saved: StitchDoc;
  readonly selectedIds: readonly string[];
  readonly filePath?: string;
}

export interface EditHost {
  tabs(): readonly string[];
  tab(id: string): Tab | undefined;
  active(): Tab | null;
  /** The document as one undo step. */
  edit(doc: StitchDoc): void;
  setSelection(ids: readonly string[]): void;
  replace(id: string, change: Partial<Pick<Tab, 'saved' | 'filePath'>>): void;
  closeTab(id: string): void;
}

const pathKey = (path: string) => String(documentReferenceRoot(path));

export function createStoreEdits(host: EditHost, engine: () => EditEngine | null, newId: () => string): StitchFileEdits {
  const docIdForPath = (path: string) => {
    const key = pathKey(path);
    return host.tabs().find((id) => {
      const filePath = host.tab(id)?.filePath;
      return filePath !== undefined && pathKey(filePath) === key;
    }) ?? null;
  };
  const commitDoc = (change: (doc: StitchDoc, core: EditEngine, tab: Tab) => StitchDoc) => {
    const tab = host.active();
    const core = engine();
    if (!tab || !core) return;
    const next = change(tab.doc, core, tab);
    if (next === tab.doc) return;
    host.edit(edits.updatedDoc(core, tab.doc, next));
    host.setSelection(tab.selectedIds);
  };
  const commitBlocks = (change: (blocks: readonly StitchBlock[], core: EditEngine, tab: Tab) => readonly StitchBlock[]) =>
    commitDoc((doc, core, tab) => {
      const blocks = change(doc.blocks, core, tab);
      return blocks === doc.blocks ? doc : { ...doc, blocks };
    });
  return {
    rename: (name) => commitDoc((doc) => edits.rename(doc, name)),
    renameBlock: (id, name) => commitBlocks((blocks) => edits.renameBlock(blocks, id, name)),
    toggleHidden: (id) => commitBlocks((blocks) => edits.toggleHidden(blocks, id)),
    sortByColor: () => commitBlocks((blocks, core) => edits.sortByColor(core, blocks)),
    recolorSelected: (colour) => commitBlocks((blocks, _core, tab) => edits.recolorSelected(blocks, tab.selectedIds, colour)),
    setColor: (id, hex) => commitBlocks((blocks) => edits.setColor(blocks, id, hex)),
    reorder: (from, to) => commitBlocks((blocks) => edits.reorder(blocks, from, to)),
    reorderMany: (ids, index) => commitBlocks((blocks) => edits.reorderMany(blocks, ids, index)),
    mergeSameColor: () => commitBlocks((blocks, core) => edits.mergeSameColor(core, blocks)),
    sameColorPairs: () => {
      const tab = host.active();
      const core = engine();
      return tab && core ? edits.sameColorPairs(core, tab.doc.blocks) : 0;
    },
    mergeUp: (id) => commitBlocks((blocks, core) => edits.mergeUp(core, blocks, id)),
    split: (id, at) => commitBlocks((blocks) => edits.split(blocks, id, at, newId)),
    splitJumps: (id) => commitBlocks((blocks, core) => edits.splitJumps(core, blocks, id, newId)),
    toggleTrim: (id, at) => commitBlocks((blocks, core) => edits.toggleTrim(core, blocks, id, at)),
    remove: (id) => commitBlocks((blocks) => edits.remove(blocks, id)),
    addPaletteColor: (colour) => commitDoc((doc, core) => edits.addPaletteColor(core, doc, colour, newId)),
    removePaletteColor: (idOrHex) => commitDoc((doc, core) => edits.removePaletteColor(core, doc, idOrHex)),
    applyThreadPalette: (palette, replacements) => commitDoc((doc, core) => edits.applyThreadPalette(core, doc, palette, replacements)),
    tabInfo: () =>
      host.tabs().flatMap((id) => {
        const tab = host.tab(id);
        return tab ? [{ id, name: tab.doc.name, dirty: tab.doc !== tab.saved }] : [];
      }),
    docIdForPath,
    closeDocForPath: (path) => {
      const id = docIdForPath(path);
      if (id !== null) host.closeTab(id);
    },
    setDocFilePath: (path) => {
      const tab = host.active();
      if (tab && tab.filePath !== path) host.replace(tab.id, { filePath: path });
    },
    markSaved: () => {
      const tab = host.active();
      if (tab && tab.saved !== tab.doc) host.replace(tab.id, { saved: tab.doc });
    },
  };
}
