// The canvas's preview runs: every object of a design drawn with the
// objects after it and the design's free ends. The page answers what its
// own cache holds (completing symmetric copies from the prototypes a
// worker's seed brought) and asks the stitch worker for the misses only.

import type { Point } from '../../model/path';
import type { SettingsSnapshot } from '../../model/plan';
import type { Project } from '../../model/project';
import { AnswerShapeError, type OperationTable } from './bridge';

export interface CachedPreviewRuns {
  /** Indices of the visible objects that stitch. */
  readonly drawable: readonly number[];
  /** Per drawable object, the key its runs are kept under. */
  readonly keys: readonly string[];
  /** Per drawable object, its runs, or null on a miss. */
  readonly cached: readonly (readonly Point[][] | null)[];
  /** Object indices still to compute (the worker's "instance-misses"). */
  readonly missIdx: readonly number[];
}

export interface PathDataOptions {
  /** "segments": M a L b per stitch; "polyline": one M and an L per further point. */
  readonly form?: 'segments' | 'polyline';
  /** "cover" draws fills and satins without their underlay. */
  readonly variant?: 'all' | 'cover';
  /** Answers null unless the object's runs are cached already. */
  readonly cachedOnly?: boolean;
}

export interface PreviewOperations {
  splitCachedPreviewRuns(project: Project, snap: SettingsSnapshot): CachedPreviewRuns;
  /** The stitch lines of objects[index] as drawn, with the key they are kept under. */
  previewRuns(project: Project, index: number, snap: SettingsSnapshot): { key: string; runs: Point[][] };
  /** Runs another engine copy computed, under the key this one gave. */
  storePreviewRuns(key: string, runs: readonly (readonly Point[])[]): void;
  /** SVG path data of objects[index]'s preview runs; null when it cannot be drawn. */
  previewRunsPathData(project: Project, index: number, options: PathDataOptions, snap: SettingsSnapshot): string | null;
  clearPreviewCaches(): void;
}

function toPoints(flat: unknown): Point[] {
  if (!Array.isArray(flat) || flat.length % 2 !== 0) throw new AnswerShapeError('a run is a flat x, y list');
  const points: Point[] = [];
  for (let i = 0; i < flat.length; i += 2) points.push({ x: flat[i] as number, y: flat[i + 1] as number });
  return points;
}

function toRuns(value: unknown): Point[][] {
  if (!Array.isArray(value)) throw new AnswerShapeError('runs are a list');
  return value.map(toPoints);
}

const flatRuns = (runs: readonly (readonly Point[])[]): number[][] => runs.map((run) => run.flatMap((p) => [p.x, p.y]));

export const PREVIEW_OPERATIONS: OperationTable<PreviewOperations> = {
  splitCachedPreviewRuns: {
    answer: (value) => {
      const v = value as Omit<CachedPreviewRuns, 'cached'> & { cached: unknown };
      if (!Array.isArray(v.cached)) throw new AnswerShapeError('a split of preview runs has its cached runs');
      const cached = v.cached.map((runs: unknown) => (runs === null ? null : toRuns(runs)));
      return { drawable: v.drawable, keys: v.keys, cached, missIdx: v.missIdx };
    },
  },
  previewRuns: {
    answer: (value) => {
      const v = value as { key: string; runs: unknown };
      return { key: v.key, runs: toRuns(v.runs) };
    },
  },
  storePreviewRuns: { request: (key, runs) => [key, flatRuns(runs)], answer: () => undefined },
  previewRunsPathData: { answer: (value) => (typeof value === 'string' ? value : null) },
  clearPreviewCaches: { answer: () => undefined },
};
