// Thread density heat of a plan: cells of 1 mm computed by core (on the page
// for small plans, by a worker job for large ones), memoised per plan value,
// and their picture, one pixel a cell, memoised per cells value.
import type { StitchPlan } from '../model/plan';
import { heatColor } from './preview-style';

/** Cell key "x|y" (integer millimetres) → millimetres of thread per mm². */
export type HeatCells = ReadonlyMap<string, number>;

/** From this many commands on, heat is computed by the stitch worker. */
export const HEAT_WORKER_COMMANDS = 8000;

const heatMemo = new WeakMap<StitchPlan, HeatCells>();

export const heatFor = (plan: StitchPlan): HeatCells | undefined => heatMemo.get(plan);

export function rememberHeat(plan: StitchPlan, cells: HeatCells): void {
  heatMemo.set(plan, cells);
}

export interface HeatJob {
  readonly promise: Promise<HeatCells>;
  cancel(): void;
}

/** Where heat cells come from: core on the page, or a "plan-heat" job of the stitch worker. */
export interface HeatSource {
  onPage(plan: StitchPlan): HeatCells;
  inWorker(plan: StitchPlan): HeatJob;
}

export interface HeatBitmap {
  readonly canvas: HTMLCanvasElement | OffscreenCanvas;
  /** The smallest cell: the picture's first pixel is centred on it. */
  readonly minX: number;
  readonly minY: number;
  readonly width: number;
  readonly height: number;
}

const bitmapMemo = new WeakMap<HeatCells, HeatBitmap | null>();

function parseColor(hsla: string): [number, number, number, number] {
  const [h, s, l, a] = /hsla\(([\d.]+), ([\d.]+)%, ([\d.]+)%, ([\d.]+)\)/.exec(hsla)!.slice(1).map(Number) as [number, number, number, number];
  const c = (1 - Math.abs((2 * l) / 100 - 1)) * (s / 100);
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = l / 100 - c / 2;
  const [r, g, b] = h < 60 ? [c, x, 0] : h < 120 ? [x, c, 0] : h < 180 ? [0, c, x] : [0, x, c];
  return [Math.round((r + m) * 255), Math.round((g + m) * 255), Math.round((b + m) * 255), Math.round(a * 255)];
}

/** One pixel per cell over the cells' range; null for no cells. */
export function heatBitmap(cells: HeatCells, make: (w: number, h: number) => HTMLCanvasElement | OffscreenCanvas = defaultCanvas): HeatBitmap | null {
  if (bitmapMemo.has(cells)) return bitmapMemo.get(cells)!;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const parsed: [number, number, number][] = [];
  for (const [key, density] of cells) {
    const [x, y] = key.split('|').map(Number) as [number, number];
    parsed.push([x, y, density]);
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  }
  if (parsed.length === 0) {
    bitmapMemo.set(cells, null);
    return null;
  }
  const width = maxX - minX + 1;
  const height = maxY - minY + 1;
  const canvas = make(width, height);
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D;
  const image = ctx.createImageData(width, height);
  const colors = new Map<string, [number, number, number, number]>();
  for (const [x, y, density] of parsed) {
    const text = heatColor(density);
    const rgba = colors.get(text) ?? parseColor(text);
    colors.set(text, rgba);
    image.data.set(rgba, ((y - minY) * width + (x - minX)) * 4);
  }
  ctx.putImageData(image, 0, 0);
  const bitmap = { canvas, minX, minY, width, height };
  bitmapMemo.set(cells, bitmap);
  return bitmap;
}

function defaultCanvas(w: number, h: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  return canvas;
}
