// How heavy a design is to compile, estimated from its paths without
// compiling: the preview decides by it whether a compile may run on the page
// (where a long one would freeze the window) or goes to the stitch worker.
import type { Path } from '../model/path';
import type { DesignObject } from '../model/project';

export interface Workload {
  readonly stitches: number;
  readonly rasterCells: number;
}

interface PathMetrics {
  readonly w: number;
  readonly h: number;
  /** Length of the control polygon: anchor, outgoing handle, incoming handle, next anchor. */
  readonly length: number;
  readonly anchors: number;
  readonly closed: boolean;
}

const metricsMemo = new WeakMap<Path, PathMetrics>();

function pathMetrics(path: Path): PathMetrics {
  const known = metricsMemo.get(path);
  if (known) return known;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  let length = 0;
  let anchors = 0;
  let closed = false;
  const see = (p: { x: number; y: number }) => {
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  };
  for (const sub of path.subpaths) {
    closed ||= sub.closed;
    anchors += sub.anchors.length;
    const n = sub.anchors.length;
    const segments = sub.closed ? n : n - 1;
    for (const a of sub.anchors) {
      see(a.p);
      if (a.hIn) see(a.hIn);
      if (a.hOut) see(a.hOut);
    }
    for (let i = 0; i < segments; i += 1) {
      const a = sub.anchors[i]!;
      const b = sub.anchors[(i + 1) % n]!;
      const points = [a.p, ...(a.hOut ? [a.hOut] : []), ...(b.hIn ? [b.hIn] : []), b.p];
      for (let k = 1; k < points.length; k += 1) length += Math.hypot(points[k]!.x - points[k - 1]!.x, points[k]!.y - points[k - 1]!.y);
    }
  }
  const metrics = { w: anchors ? maxX - minX : 0, h: anchors ? maxY - minY : 0, length, anchors, closed };
  metricsMemo.set(path, metrics);
  return metrics;
}

const rasterCells = (w: number, h: number, density: number) => {
  const c = Math.min(density, 2043 / Math.max(w, h, 0.000001));
  return (Math.ceil(w * c) + 5) * (Math.ceil(h * c) + 5);
};

function objectWorkload(o: DesignObject): Workload {
  const { w, h, length: L, anchors, closed } = pathMetrics(o.path);
  const p = o.params as unknown as Record<string, unknown>;
  const num = (key: string, fallback = 0) => (typeof p[key] === 'number' ? (p[key] as number) : fallback);
  switch (o.params.mode) {
    case 'quilt':
      return { stitches: ((8 * w * h) / Math.max(1, num('sizeMm')) + L) / Math.max(0.1, num('stitchLenMm')) * (p.style === 'bean' ? 4 : 2), rasterCells: 0 };
    case 'fill': {
      const s = Math.max(0.01, num('spacingMm'));
      const l = Math.max(0.1, num('maxStitchLenMm'));
      const underlay = p.underlay !== undefined && p.underlay !== 'none';
      const factor = (p.pattern === 'crosshatch' ? 2 : 1) * (underlay ? 2 : 1);
      const stitches = factor * ((w * h) / (s * l) + (2 * Math.hypot(w, h)) / s);
      return { stitches, rasterCells: underlay || p.coverThin ? rasterCells(w, h, 4) : 0 };
    }
    case 'satin': {
      const underlay = p.underlay !== undefined && p.underlay !== 'none';
      return { stitches: (L / Math.max(0.05, num('spacingMm'))) * (underlay ? 2 : 1), rasterCells: closed && p.style !== 'contour' ? rasterCells(w, h, 8) : 0 };
    }
    case 'running': {
      const factor = p.route === 'redwork' ? 2 : p.bean ? 3 : 1;
      return { stitches: (L / Math.max(0.05, num('stitchLenMm'))) * factor, rasterCells: p.route === 'centerline' && closed ? rasterCells(w, h, 8) : 0 };
    }
    case 'applique':
      return { stitches: L / 0.12 + 2 * L, rasterCells: 0 };
    default:
      return { stitches: anchors + L / 0.5, rasterCells: 0 };
  }
}

export enum HiddenObjects {
  /** Only visible objects count, as the compile sees them. */
  Skip,
  Include,
}

const considered = (objects: readonly DesignObject[], hidden: HiddenObjects) =>
  objects.filter((o) => (hidden === HiddenObjects.Include || o.visible) && o.params.mode !== 'none');

export function estimateWorkload(objects: readonly DesignObject[], hidden = HiddenObjects.Skip): Workload {
  let stitches = 0;
  let cells = 0;
  for (const o of considered(objects, hidden)) {
    const one = objectWorkload(o);
    stitches += one.stitches;
    cells += one.rasterCells;
  }
  if (!Number.isFinite(stitches) || !Number.isFinite(cells)) return { stitches: Infinity, rasterCells: Infinity };
  return { stitches, rasterCells: cells };
}

export const HEAVY_STITCHES = 8000;
export const HEAVY_RASTER_CELLS = 100000;

const workerModes = (objects: readonly DesignObject[]) =>
  objects.some((o) => o.params.mode === 'quilt' || o.params.mode === 'ith' || (o.params.mode === 'running' && o.params.route === 'redwork'));

function tooComplex(objects: readonly DesignObject[]): boolean {
  const visible = objects.filter((o) => o.visible && o.params.mode !== 'none');
  const anchors = visible.reduce((sum, o) => sum + pathMetrics(o.path).anchors, 0);
  return visible.length >= 12 || anchors >= 600;
}

function areaAnchors(objects: readonly DesignObject[]): number {
  return objects
    .filter((o) => o.visible && (o.params.mode === 'fill' || o.params.mode === 'satin' || o.params.mode === 'applique'))
    .reduce((sum, o) => sum + pathMetrics(o.path).anchors, 0);
}

/** Quilt, in-the-hoop or redwork objects, or a workload at the thresholds: only the worker may compile it. */
export function needsWorker(objects: readonly DesignObject[], hidden = HiddenObjects.Skip): boolean {
  const list = considered(objects, hidden);
  if (workerModes(list)) return true;
  const load = estimateWorkload(list, HiddenObjects.Include);
  return load.stitches >= HEAVY_STITCHES || load.rasterCells >= HEAVY_RASTER_CELLS;
}

/** Worker modes, or 12 visible objects or 600 anchors. */
export function isComplexDesign(objects: readonly DesignObject[], hidden = HiddenObjects.Skip): boolean {
  return workerModes(considered(objects, hidden)) || tooComplex(objects);
}

export function isHeavyDesign(objects: readonly DesignObject[], hidden = HiddenObjects.Skip): boolean {
  return needsWorker(objects, hidden) || tooComplex(objects) || areaAnchors(objects) >= 80;
}

/** From 8000 stitches a stitch-file tab takes a moment to show. */
export const isLargeStitchCount = (count: number) => count >= HEAVY_STITCHES;
