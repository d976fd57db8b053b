// What the redwork dialog computes around the worker's route preview: the
// colour groups it previews, the picture's frame and colours, the figures it
// reports, and applying the merge to the document it was made for.
import type { RedworkRoutePreview } from '../../engine/redwork-jobs';
import type { EditorStore } from '../../editor/store/editor-store';
import type { RedworkOptions } from '../../editor/edits/redwork';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import type { Box, Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { PaletteEntry } from '../../model/palette';
import type { RedworkRequest } from '../../editor/redwork-request';

/** The colour of a group whose colour id the palette lacks. */
export const MISSING_COLOR_HEX = '#111111';

export interface ColourGroup {
  readonly colorId: string;
  readonly hex: string;
  /** Every subpath of the group's objects, as one path. */
  readonly path: Path;
}

/** The source objects by colour id, in the order each colour first occurs. */
export function colourGroups(objects: readonly DesignObject[], palette: readonly PaletteEntry[]): ColourGroup[] {
  const groups = new Map<string, { hex: string; subpaths: Path['subpaths'][number][] }>();
  for (const object of objects) {
    let group = groups.get(object.colorId);
    if (!group) {
      group = { hex: palette.find((p) => p.id === object.colorId)?.hex ?? MISSING_COLOR_HEX, subpaths: [] };
      groups.set(object.colorId, group);
    }
    group.subpaths.push(...object.path.subpaths);
  }
  return [...groups].map(([colorId, { hex, subpaths }]) => ({ colorId, hex, path: { subpaths } }));
}

/** The stitch length the dialog starts with: the first source's when it is a running line. */
export function initialStitchLength(objects: readonly DesignObject[], runningDefault: number): number {
  const first = objects[0]?.params;
  return first?.mode === 'running' && typeof first.stitchLenMm === 'number' ? first.stitchLenMm : runningDefault;
}

export interface ViewBox {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

/** The union of the boxes with a margin of 4 % of the larger side, at least 1 mm. */
export function pictureFrame(boxes: readonly (Box | null)[]): ViewBox | null {
  const present = boxes.filter((b): b is Box => b !== null);
  if (present.length === 0) return null;
  const minX = Math.min(...present.map((b) => b.minX));
  const minY = Math.min(...present.map((b) => b.minY));
  const maxX = Math.max(...present.map((b) => b.maxX));
  const maxY = Math.max(...present.map((b) => b.maxY));
  const margin = Math.max(1, 0.04 * Math.max(maxX - minX, maxY - minY));
  return { x: minX - margin, y: minY - margin, w: maxX - minX + 2 * margin, h: maxY - minY + 2 * margin };
}

export type Ground = 'light' | 'dark';

export interface PictureColours {
  readonly ground: Ground;
  readonly background: string;
  readonly outline: string;
  readonly jump: string;
  readonly connector: string;
}

const GROUNDS: Record<Ground, PictureColours> = {
  dark: { ground: 'dark', background: '#262a33', outline: '#ffffff', jump: '#aab4c4', connector: '#42cf92' },
  light: { ground: 'light', background: '#ffffff', outline: '#262a33', jump: '#666', connector: '#008553' },
};

export type ContrastVariant = (hex: string, theme: Ground) => Ground;

/** The dark ground as soon as one thread colour would call for it on the light one. */
export function pictureColours(groups: readonly ColourGroup[], contrast: ContrastVariant): PictureColours {
  return GROUNDS[groups.some((g) => contrast(g.hex, 'light') === 'dark') ? 'dark' : 'light'];
}

/** Whether a colour needs the outline halo to stand out on the ground. */
export function needsHalo(hex: string, ground: Ground, contrast: ContrastVariant): boolean {
  return contrast(hex, ground) !== ground;
}

export interface PreviewTotals {
  readonly routes: number;
  readonly jumps: number;
  readonly connectors: number;
}

export function previewTotals(previews: readonly RedworkRoutePreview[]): PreviewTotals {
  let routes = 0;
  let jumps = 0;
  let connectors = 0;
  for (const p of previews) {
    routes += p.componentCount;
    jumps += p.jumpCount;
    connectors += p.connectors.length;
  }
  return { routes, jumps, connectors };
}

export interface RedworkTargets {
  readonly editor: EditorStore;
  readonly stitchFiles: StitchFileStore;
}

/**
 * Merges the request's sources into redwork in the document it was made
 * for: "done", or "stale" when that document is no longer in front or the
 * merge no longer applies.
 */
export async function applyRedwork(request: RedworkRequest, options: RedworkOptions, targets: RedworkTargets): Promise<'done' | 'stale'> {
  if (request.target === 'project') {
    const editor = targets.editor.getState();
    if (editor.project !== request.document) return 'stale';
    return editor.createRedwork(request.ids, options) ? 'done' : 'stale';
  }
  const files = targets.stitchFiles.getState();
  if (files.active()?.doc !== request.document) return 'stale';
  return (await files.createRedwork(request.ids, options)) ? 'done' : 'stale';
}
