// What the preview reads off a plan's commands before drawing: the kind and
// colour of every segment, where colour blocks start, where the thread is
// trimmed, and the stops and colour changes playback stops at. Also the fit
// and zoom of the preview's own view, shared by the preview panels.
import type { Box, Point } from '../model/path';
import type { Hoop } from '../model/project';
import type { StitchCommand, StitchPlan, StopHint } from '../model/plan';

export type SegmentKind = 'stitch' | 'jump' | 'none';

export interface SegmentRecord {
  readonly kind: SegmentKind;
  readonly colorIndex: number;
}

export interface BlockStart {
  /** Index of the block's first stitch. */
  readonly at: number;
  readonly x: number;
  readonly y: number;
  readonly colorIndex: number;
  /** 1, 2, 3, … in order. */
  readonly label: number;
}

export interface TrimMark {
  readonly at: number;
  readonly x: number;
  readonly y: number;
}

/** Segment i ends at command i: a stitch between two stitches, a jump, or nothing drawn. */
export function segmentKinds(commands: readonly StitchCommand[]): SegmentRecord[] {
  const out: SegmentRecord[] = [];
  let colorIndex = 0;
  for (let i = 0; i < commands.length; i += 1) {
    const cmd = commands[i]!.cmd;
    if (cmd === 'colorChange') colorIndex += 1;
    let kind: SegmentKind = 'none';
    if (i > 0 && cmd === 'stitch' && commands[i - 1]!.cmd === 'stitch') kind = 'stitch';
    else if (i > 0 && cmd === 'jump') kind = 'jump';
    out.push({ kind, colorIndex });
  }
  return out;
}

/** The first stitch of each colour block, numbered from 1. */
export function blockStarts(commands: readonly StitchCommand[], kinds: readonly SegmentRecord[]): BlockStart[] {
  const out: BlockStart[] = [];
  let seen = -1;
  for (let i = 0; i < commands.length; i += 1) {
    const c = commands[i]!;
    if (c.cmd !== 'stitch' || kinds[i]!.colorIndex === seen) continue;
    seen = kinds[i]!.colorIndex;
    out.push({ at: i, x: c.x, y: c.y, colorIndex: seen, label: out.length + 1 });
  }
  return out;
}

/** Every trim that does not directly follow a trim. */
export function trimMarks(commands: readonly StitchCommand[]): TrimMark[] {
  const out: TrimMark[] = [];
  for (let i = 0; i < commands.length; i += 1) {
    const c = commands[i]!;
    if (c.cmd === 'trim' && (i === 0 || commands[i - 1]!.cmd !== 'trim')) out.push({ at: i, x: c.x, y: c.y });
  }
  return out;
}

/** Jumps that do not follow a jump: where a travel begins. */
export function jumpStarts(commands: readonly StitchCommand[]): number[] {
  const out: number[] = [];
  for (let i = 0; i < commands.length; i += 1) {
    if (commands[i]!.cmd === 'jump' && (i === 0 || commands[i - 1]!.cmd !== 'jump')) out.push(i);
  }
  return out;
}

/** The first "stop" in [from, to), or −1. */
export function firstStopIn(commands: readonly StitchCommand[], from: number, to: number): number {
  for (let i = Math.max(0, from); i < Math.min(to, commands.length); i += 1) if (commands[i]!.cmd === 'stop') return i;
  return -1;
}

/** The last "colorChange" in [from, to), or −1. */
export function lastColorChangeIn(commands: readonly StitchCommand[], from: number, to: number): number {
  for (let i = Math.min(to, commands.length) - 1; i >= Math.max(0, from); i -= 1) if (commands[i]!.cmd === 'colorChange') return i;
  return -1;
}

/** The first of the sorted indices after `index`, or −1. */
export function nextAfter(sorted: readonly number[], index: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid]! <= index) lo = mid + 1;
    else hi = mid;
  }
  return lo < sorted.length ? sorted[lo]! : -1;
}

/** The last of the sorted indices before `index`, or −1. */
export function previousBefore(sorted: readonly number[], index: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid]! < index) lo = mid + 1;
    else hi = mid;
  }
  return lo > 0 ? sorted[lo - 1]! : -1;
}

export function stopHintsByIndex(hints: readonly StopHint[]): Map<number, StopHint> {
  return new Map(hints.map((hint) => [hint.stitchIndex, hint]));
}

export interface FitTransform {
  readonly scale: number;
  readonly offsetX: number;
  readonly offsetY: number;
}

export interface PreviewView {
  readonly zoom: number;
  readonly panX: number;
  readonly panY: number;
}

export const DEFAULT_PREVIEW_VIEW: PreviewView = { zoom: 1, panX: 0, panY: 0 };
export const PREVIEW_ZOOM_MIN = 0.5;
export const PREVIEW_ZOOM_MAX = 16;

/** The box centred in width × height, `margin` pixels free on each side. */
export function fitTransform(box: Box, width: number, height: number, margin: number): FitTransform {
  const bw = Math.max(0.000001, box.maxX - box.minX);
  const bh = Math.max(0.000001, box.maxY - box.minY);
  let scale = Math.min(Math.max(1, width - 2 * margin) / bw, Math.max(1, height - 2 * margin) / bh);
  if (!Number.isFinite(scale) || scale <= 0) scale = 1;
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  return { scale, offsetX: width / 2 - cx * scale, offsetY: height / 2 - cy * scale };
}

export function applyView(fit: FitTransform, view: PreviewView): FitTransform {
  return { scale: fit.scale * view.zoom, offsetX: fit.offsetX * view.zoom + view.panX, offsetY: fit.offsetY * view.zoom + view.panY };
}

/**
 * Zooms the view by `factor` about the canvas point (x, y), which stays in
 * place; the zoom stays within 0.5 … 16. The fit's offsets grow with the
 * zoom (`applyView`), so keeping the point needs the fit it is shown with.
 */
export function zoomViewAt(view: PreviewView, factor: number, x: number, y: number, fit: FitTransform = { scale: 1, offsetX: 0, offsetY: 0 }): PreviewView {
  const zoom = Math.min(PREVIEW_ZOOM_MAX, Math.max(PREVIEW_ZOOM_MIN, view.zoom * factor));
  const k = zoom / view.zoom;
  const ox = fit.offsetX * view.zoom + view.panX;
  const oy = fit.offsetY * view.zoom + view.panY;
  const nx = x - (x - ox) * k;
  const ny = y - (y - oy) * k;
  return { zoom, panX: nx - fit.offsetX * zoom, panY: ny - fit.offsetY * zoom };
}

export const panView = (view: PreviewView, dx: number, dy: number): PreviewView => ({ ...view, panX: view.panX + dx, panY: view.panY + dy });

/** The plan's stitch box when it has stitches, else the hoop centred on 0 (100 × 100 mm without one). */
export function previewBounds(plan: StitchPlan | null, hoop: Pick<Hoop, 'widthMm' | 'heightMm'> | null): Box {
  if (plan && plan.stats.stitchCount > 0) {
    const { minX, minY, maxX, maxY } = plan.stats;
    return { minX, minY, maxX, maxY };
  }
  const w = hoop?.widthMm ?? 100;
  const h = hoop?.heightMm ?? 100;
  return { minX: -w / 2, minY: -h / 2, maxX: w / 2, maxY: h / 2 };
}

export const worldToScreen = (fit: FitTransform, p: Point): Point => ({ x: p.x * fit.scale + fit.offsetX, y: p.y * fit.scale + fit.offsetY });
export const screenToWorld = (fit: FitTransform, q: Point): Point => ({ x: (q.x - fit.offsetX) / fit.scale, y: (q.y - fit.offsetY) / fit.scale });
