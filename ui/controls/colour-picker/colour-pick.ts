// The colour picker's pipette: a request that waits for a press on an
// object of the canvas. While it waits the tool is the eyedropper and the
// canvas hands a primary press on an object to the request instead of any
// tool; the answer is the colour the object stores.
import { createStore } from 'zustand/vanilla';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ToolName } from '../../editor/store/editor-state';
import type { DesignObject, Project } from '../../model/project';

interface PendingPick {
  readonly editor: EditorStore;
  readonly onPick: (hex: string) => void;
  readonly toolBefore: ToolName;
}

interface ColourPickState {
  readonly pending: PendingPick | null;
  /** Editor canvases on the page; the pipette needs one to press on. */
  readonly canvases: number;
}

export function createColourPickStore() {
  return createStore<ColourPickState>()(() => ({ pending: null, canvases: 0 }));
}

export type ColourPickStore = ReturnType<typeof createColourPickStore>;

/** The colour an object stores: an appliqué's fabric, else its palette colour. */
export function pickColorFrom(object: DesignObject, project: Pick<Project, 'palette'>): string | null {
  if (object.params.mode === 'applique' && object.params.fabricHex) return object.params.fabricHex;
  return project.palette.find((p) => p.id === object.colorId)?.hex ?? null;
}

function end(colourPickStore: ColourPickStore): void {
  const pending = colourPickStore.getState().pending;
  if (!pending) return;
  colourPickStore.setState({ pending: null });
  // The tool goes back unless the user chose another meanwhile.
  const state = pending.editor.getState();
  if (state.activeTool === 'eyedropper') state.setTool(pending.toolBefore);
}

/** Starts waiting for an object's colour; a request already waiting ends first. */
export function requestColorPick(colourPickStore: ColourPickStore, editor: EditorStore, onPick: (hex: string) => void): void {
  end(colourPickStore);
  colourPickStore.setState({ pending: { editor, onPick, toolBefore: editor.getState().activeTool } });
  editor.getState().setTool('eyedropper');
}

export function cancelColorPick(colourPickStore: ColourPickStore): void {
  end(colourPickStore);
}

/**
 * A press on the canvas while a pick waits: a primary press on an object's
 * hit path answers with its colour. Every press is the pick's; false when
 * none waits.
 */
export function takeColourPickPress(colourPickStore: ColourPickStore, target: EventTarget | null, button: number): boolean {
  const pending = colourPickStore.getState().pending;
  if (!pending) return false;
  const element = target as Partial<Element> | null;
  const id = button === 0 && typeof element?.closest === 'function' ? element.closest('[data-hit]')?.getAttribute('data-hit') : null;
  const { project } = pending.editor.getState();
  const object = id ? project.objects.find((o) => o.id === id) : undefined;
  const hex = object ? pickColorFrom(object, project) : null;
  if (hex) {
    end(colourPickStore);
    pending.onPick(hex);
  }
  return true;
}

/** Counts the editor canvas in while it is on the page. */
export function registerColourPickCanvas(colourPickStore: ColourPickStore): () => void {
  colourPickStore.setState((s) => ({ canvases: s.canvases + 1 }));
  return () => colourPickStore.setState((s) => ({ canvases: s.canvases - 1 }));
}
