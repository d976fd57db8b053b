// The 100 × 100 picture that travels beside an EXP as its ".bmp": the
// visible objects other than registration marks, fitted into the inner
// 88 × 88 square, each in its palette colour. Nothing when the page has no
// drawing surface or drawing fails; the export then carries the ".inf" alone.
import type { Path } from '../model/path';
import type { PaletteEntry } from '../model/palette';
import type { StitchPlan } from '../model/plan';
import type { DesignObject } from '../model/project';

const SIZE = 100;
const INNER = 88;

export interface PreviewPixels {
  readonly rgba: Uint8Array;
  readonly width: number;
  readonly height: number;
}

// Pixels covered less than this (of 255) stay white. Low enough that a
// thread thinner than a pixel still shows; high enough that the colour the
// canvas keeps for the pixel is within a few steps of the thread's.
const MIN_COVERAGE = 32;

/**
 * The drawing, made on a clear canvas, as opaque pixels: each pixel the
 * threads cover takes the colour drawn there, every other one is white. The
 * picture's 256 colours have few greys, so an edge blended with white would
 * take the nearest entry, which for the dark edge of a black thread is navy
 * (32, 32, 64), and a thin black line would be navy all along. The canvas
 * keeps a partly covered pixel's colour apart from its coverage, so the
 * thread's own colour survives.
 */
export function threadPixelsOnWhite(ctx: Pick<CanvasRenderingContext2D, 'getImageData'>, side: number): Uint8Array {
  const rgba = new Uint8Array(ctx.getImageData(0, 0, side, side).data.buffer.slice(0));
  for (let at = 0; at < rgba.length; at += 4) {
    if (rgba[at + 3]! < MIN_COVERAGE) rgba.fill(255, at, at + 3);
    rgba[at + 3] = 255;
  }
  return rgba;
}

export interface Box {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export function pathBox(paths: readonly Path[]): Box | null {
  const box: Box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const path of paths) {
    for (const subpath of path.subpaths) {
      for (const anchor of subpath.anchors) {
        for (const p of [anchor.p, anchor.hIn, anchor.hOut]) {
          if (!p) continue;
          box.minX = Math.min(box.minX, p.x);
          box.minY = Math.min(box.minY, p.y);
          box.maxX = Math.max(box.maxX, p.x);
          box.maxY = Math.max(box.maxY, p.y);
        }
      }
    }
  }
  return Number.isFinite(box.minX) ? box : null;
}

export function tracePath(ctx: CanvasRenderingContext2D, path: Path): void {
  for (const { anchors, closed } of path.subpaths) {
    if (anchors.length === 0) continue;
    ctx.moveTo(anchors[0]!.p.x, anchors[0]!.p.y);
    const count = closed ? anchors.length + 1 : anchors.length;
    for (let k = 1; k < count; k++) {
      const from = anchors[k - 1]!;
      const to = anchors[k % anchors.length]!;
      const c1 = from.hOut ?? from.p;
      const c2 = to.hIn ?? to.p;
      ctx.bezierCurveTo(c1.x, c1.y, c2.x, c2.y, to.p.x, to.p.y);
    }
    if (closed) ctx.closePath();
  }
}

function drawingContext(): CanvasRenderingContext2D | null {
  try {
    const canvas = document.createElement('canvas');
    canvas.width = SIZE;
    canvas.height = SIZE;
    return canvas.getContext('2d');
  } catch {
    return null;
  }
}

/** The export picture of a design's objects, as RGBA rows from the top. */
export function renderExportPreview(objects: readonly DesignObject[], palette: readonly PaletteEntry[]): PreviewPixels | null {
  const shown = objects.filter((object) => object.visible && !object.registration);
  const box = pathBox(shown.map((object) => object.path));
  const ctx = box ? drawingContext() : null;
  if (!box || !ctx) return null;
  try {
    const w = Math.max(box.maxX - box.minX, 0.001);
    const h = Math.max(box.maxY - box.minY, 0.001);
    const scale = INNER / Math.max(w, h);
    ctx.setTransform(scale, 0, 0, scale, (SIZE - w * scale) / 2 - box.minX * scale, (SIZE - h * scale) / 2 - box.minY * scale);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    const colours = new Map(palette.map((entry) => [entry.id, entry.hex]));
    for (const object of shown) {
      const colour = colours.get(object.colorId) ?? '#000000';
      ctx.beginPath();
      tracePath(ctx, object.path);
      if (object.params.mode === 'fill' || object.params.mode === 'applique') {
        ctx.fillStyle = colour;
        ctx.fill('evenodd');
      } else {
        ctx.strokeStyle = colour;
        ctx.lineWidth = 0.7;
        ctx.stroke();
      }
    }
    return { rgba: threadPixelsOnWhite(ctx, SIZE), width: SIZE, height: SIZE };
  } catch {
    return null;
  }
}

/** Room left around the stitches in a plan's picture, in pixels. */
const PLAN_MARGIN_PX = 6;

/**
 * A plan's stitches as the picture beside an EXP file: each colour's stitch
 * commands stroked 0.6 mm wide on white, any other command breaking the
 * line. RGBA rows from the top; null without stitches or a drawing surface.
 */
export function renderPlanPicture(plan: StitchPlan, side: number): Uint8Array | null {
  const points = plan.stitches.filter((c) => c.cmd === 'stitch');
  if (points.length === 0) return null;
  const xs = points.map((c) => c.x);
  const ys = points.map((c) => c.y);
  const box = { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
  let ctx: CanvasRenderingContext2D | null = null;
  try {
    ctx = Object.assign(document.createElement('canvas'), { width: side, height: side }).getContext('2d');
  } catch {
    return null;
  }
  if (!ctx) return null;
  try {
    const w = Math.max(box.maxX - box.minX, 0.001);
    const h = Math.max(box.maxY - box.minY, 0.001);
    const scale = (side - 2 * PLAN_MARGIN_PX) / Math.max(w, h);
    ctx.setTransform(scale, 0, 0, scale, (side - w * scale) / 2 - box.minX * scale, (side - h * scale) / 2 - box.minY * scale);
    ctx.lineWidth = 0.6;
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    let colour = 0;
    let drawing = false;
    const stroke = () => {
      if (drawing) ctx!.stroke();
      drawing = false;
    };
    for (const c of plan.stitches) {
      if (c.cmd !== 'stitch') {
        stroke();
        if (c.cmd === 'colorChange') colour += 1;
        continue;
      }
      if (!drawing) {
        ctx.beginPath();
        ctx.strokeStyle = plan.threadOrder[colour]?.hex ?? '#000000';
        ctx.moveTo(c.x, c.y);
        drawing = true;
      } else {
        ctx.lineTo(c.x, c.y);
      }
    }
    stroke();
    return threadPixelsOnWhite(ctx, side);
  } catch {
    return null;
  }
}
