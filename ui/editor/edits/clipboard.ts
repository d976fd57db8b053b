// The two clipboards of the window: copied objects (with their colours, the
// registry they were linked in and their texts) and a copied stitch style.
// Copying changes no project; pasting is one commit.
import type { PaletteEntry } from '../../model/palette';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { EditorChange, ObjectClipboard } from '../store/editor-state';
import { type Edit, commit, isGlyph, selectedUnlocked, without, withObjects } from './edit';
import { cloneObjects, relinkCopies, symmetryCopyData } from './clone';
import { removeObjects } from './objects';

function selectedInOrder(e: Edit): DesignObject[] {
  const chosen = new Set(e.state.selection);
  return e.state.project.objects.filter((o) => chosen.has(o.id));
}

// The palette ids the objects draw in: their own, a letter's threads, and their texts'.
function usedColors(e: Edit, objects: readonly DesignObject[]): PaletteEntry[] {
  const ids = new Set<string>();
  for (const object of objects) {
    ids.add(object.colorId);
    if (isGlyph(object)) for (const id of e.env.core.stitchSourceColors(object)) ids.add(id);
    const generator = object.genId ? e.state.project.generators?.[object.genId] : undefined;
    if ((generator?.kind === 'text' || generator?.kind === 'stitch-text') && typeof generator.colorId === 'string') {
      ids.add(generator.colorId);
    }
  }
  return e.state.project.palette.filter((entry) => ids.has(entry.id));
}

function clipboardOf(e: Edit, objects: readonly DesignObject[]): ObjectClipboard {
  const textCopies = e.env.lettering.textCopies(e.state.project, objects);
  return {
    objects: structuredClone(objects),
    colors: structuredClone(usedColors(e, objects)),
    symmetryData: symmetryCopyData(e.state.project),
    ...(Object.keys(textCopies).length > 0 ? { textCopies: structuredClone(textCopies) } : {}),
  };
}

export function copySelection(e: Edit): EditorChange {
  const objects = selectedInOrder(e);
  return objects.length === 0 ? null : { clipboard: clipboardOf(e, objects) };
}

/** Refused while a selected object's link has members outside the selection: the link would be torn. */
export function cutSelection(e: Edit): EditorChange {
  const objects = selectedInOrder(e);
  if (objects.length === 0) return null;
  const chosen = new Set(objects.map((o) => o.id));
  const links = new Set(objects.map((o) => o.symmetry?.linkId).filter((id) => id !== undefined));
  if (e.state.project.objects.some((o) => o.symmetry && links.has(o.symmetry.linkId) && !chosen.has(o.id))) {
    return { symmetryError: 'symmetry.dissolveFirst' };
  }
  const clipboard = clipboardOf(e, objects);
  const removed = removeObjects(e, [...chosen]);
  return removed && 'project' in removed ? { ...removed, clipboard } : removed;
}

// Each clipboard colour: the palette's entry of that id and identity, else
// one of that identity, else a copy appended under a new id.
function matchColors(e: Edit, colors: readonly PaletteEntry[]): { palette: readonly PaletteEntry[]; map: Map<string, string> } {
  const { core } = e.env;
  const palette = [...e.state.project.palette];
  const map = new Map<string, string>();
  for (const color of colors) {
    const key = core.colorIdentityKey(color);
    const same = palette.find((p) => p.id === color.id && core.colorIdentityKey(p) === key);
    const alike = same ?? palette.find((p) => core.colorIdentityKey(p) === key);
    if (alike) {
      map.set(color.id, alike.id);
      continue;
    }
    const added = { ...without(color as PaletteEntry & { locked?: boolean }, 'locked'), id: e.env.newId() };
    palette.push(added);
    map.set(color.id, added.id);
  }
  return { palette: palette.length === e.state.project.palette.length ? e.state.project.palette : palette, map };
}

export function pasteClipboard(e: Edit): EditorChange {
  const clipboard = e.state.clipboard;
  if (!clipboard || clipboard.objects.length === 0) return null;
  const project = e.state.project;
  const { palette, map } = matchColors(e, clipboard.colors);
  // The generators the copies name are those of the project copied from.
  const texts = clipboard.textCopies ?? {};
  const generatorKind = (id: string) => (id in clipboard.symmetryData.shapeGenerators ? 'shape' : id in texts ? 'text' : undefined);
  const cloned = cloneObjects(e, clipboard.objects, { groups: 'fresh', generatorKind, colors: map });
  const withCopies = { ...withObjects(project, [...project.objects, ...cloned.copies]), palette };
  const next = relinkCopies(e, withCopies, {
    originals: clipboard.objects,
    cloned,
    data: clipboard.symmetryData,
    textCopies: texts,
    colors: map,
    offset: { x: 0, y: 0 },
    linkCopies: true,
  });
  return commit(e, next, cloned.copies.map((c) => c.id));
}

export function copyStyle(e: Edit): EditorChange {
  const first = e.state.project.objects.find((o) => o.id === e.state.selection[0]);
  return first ? { styleClipboard: { params: structuredClone(first.params), colorId: first.colorId } } : null;
}

export function pasteStyle(e: Edit): EditorChange {
  const style = e.state.styleClipboard;
  if (!style) return null;
  const targets = new Set(selectedUnlocked(e).map((o) => o.id));
  const text = JSON.stringify(style.params);
  let changed = false;
  const objects = e.state.project.objects.map((o) => {
    if (!targets.has(o.id) || (o.colorId === style.colorId && JSON.stringify(o.params) === text)) return o;
    changed = true;
    return { ...o, colorId: style.colorId, params: structuredClone(style.params) as StitchParams };
  });
  return changed ? commit(e, withObjects(e.state.project, objects)) : null;
}
