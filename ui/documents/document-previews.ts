// The preview picture a saved document carries, which the open dialog shows
// without opening the file: the design's shapes, or a stitch document's
// stitches, fitted into a white square with a 6-pixel margin, as a PNG data
// URL. Null when the page has no drawing surface or drawing fails; the
// document is then saved without a picture.
//
//   const preview = renderProjectPreview(core, project.objects, project.palette);
import type { Core } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import type { PaletteEntry } from '../model/palette';
import type { DesignObject } from '../model/project';
import { type Box, pathBox, tracePath } from '../machine-export/export-preview';

/** The side of a saved document's preview, in pixels. */
export const DOCUMENT_PREVIEW_SIZE = 256;
const MARGIN_PX = 6;
const LINE_MM = 0.7;
const STITCH_LINE_MM = 0.6;
const MIN_SATIN_MM = 0.6;

type Picture = (ctx: CanvasRenderingContext2D) => void;

/** A white square with `draw` fitted into it; the PNG data URL, or null. */
function renderFitted(box: Box | null, size: number, draw: Picture): string | null {
  if (!box) return null;
  try {
    const canvas = document.createElement('canvas');
    canvas.width = size;
    canvas.height = size;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, size, size);
    const w = Math.max(box.maxX - box.minX, 0.001);
    const h = Math.max(box.maxY - box.minY, 0.001);
    const scale = (size - 2 * MARGIN_PX) / Math.max(w, h);
    ctx.setTransform(scale, 0, 0, scale, (size - w * scale) / 2 - box.minX * scale, (size - h * scale) / 2 - box.minY * scale);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    draw(ctx);
    const url = canvas.toDataURL('image/png');
    return url.startsWith('data:image/png;base64,') ? url : null;
  } catch {
    return null;
  }
}

/** The visible shapes other than registration marks, each in its palette colour. */
export function renderProjectPreview(
  core: Pick<Core, 'satinOutlinePathText'>,
  objects: readonly DesignObject[],
  palette: readonly PaletteEntry[],
  size = DOCUMENT_PREVIEW_SIZE,
): string | null {
  const shown = objects.filter((object) => object.visible && !object.registration);
  const colours = new Map(palette.map((entry) => [entry.id, entry.hex]));
  return renderFitted(pathBox(shown.map((object) => object.path)), size, (ctx) => {
    for (const object of shown) {
      const colour = colours.get(object.colorId) ?? '#000000';
      const { params } = object;
      const outline = params.mode === 'satin' ? core.satinOutlinePathText(object.path, params) : null;
      if (outline) {
        ctx.fillStyle = colour;
        ctx.fill(new Path2D(outline));
        continue;
      }
      ctx.beginPath();
      tracePath(ctx, object.path);
      if (params.mode === 'fill' || params.mode === 'applique') {
        ctx.fillStyle = colour;
        ctx.fill('evenodd');
        continue;
      }
      ctx.strokeStyle = colour;
      ctx.lineWidth = params.mode === 'satin' ? Math.max(params.widthMm, MIN_SATIN_MM) : LINE_MM;
      ctx.stroke();
    }
  });
}

function stitchBox(blocks: readonly StitchBlock[]): Box | null {
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const block of blocks) {
    for (const { cmd, x, y } of block.stitches) {
      if (cmd !== 'stitch') continue;
      box.minX = Math.min(box.minX, x);
      box.minY = Math.min(box.minY, y);
      box.maxX = Math.max(box.maxX, x);
      box.maxY = Math.max(box.maxY, y);
    }
  }
  return Number.isFinite(box.minX) ? box : null;
}

/** The shown blocks' stitches, each block in its colour, the line broken at every other command. */
export function renderStitchPreview(blocks: readonly StitchBlock[], size = DOCUMENT_PREVIEW_SIZE): string | null {
  const shown = blocks.filter((block) => !block.hidden && block.stitches.length > 0);
  return renderFitted(stitchBox(shown), size, (ctx) => {
    ctx.lineWidth = STITCH_LINE_MM;
    for (const block of shown) {
      ctx.strokeStyle = block.color.hex;
      ctx.beginPath();
      let drawing = false;
      for (const { cmd, x, y } of block.stitches) {
        if (cmd !== 'stitch') drawing = false;
        else if (drawing) ctx.lineTo(x, y);
        else {
          ctx.moveTo(x, y);
          drawing = true;
        }
      }
      ctx.stroke();
    }
  });
}
