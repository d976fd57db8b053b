// The stitches of the stroke being drawn, for the thread canvas: open
// strokes by core's quick constructions on every frame, closed strokes by
// the real fill or satin of the engine, computed again only when the shape
// really changed or, when a computation is slow, a little later.
import type { Core } from '../../engine/core';
import type { Path, Point } from '../../model/path';
import type { SettingsSnapshot } from '../../model/plan';
import type { FillParams, RunningParams, SatinParams, StitchParams, WidthProfilePoint } from '../../model/stitch-params';

/** A closed computation slower than this is reused for a while, whatever the stroke did. */
export const SLOW_CLOSED_MS = 12;
/** How long a slow closed computation is reused. */
export const SLOW_REUSE_MS = 180;

export interface StrokeShape {
  /** The live polyline: the smoothed points and the tail. */
  readonly points: readonly Point[];
  readonly closed: boolean;
  readonly stitch: 'running' | 'satin';
  readonly widthMm: number;
  readonly widthProfile?: readonly WidthProfilePoint[];
  /** The ends an open satin stroke caps, where the design decided it; else the satin's cap setting. */
  readonly caps?: { readonly start: boolean; readonly end: boolean };
}

export interface StitchDefaults {
  readonly running: StitchParams;
  readonly fill: StitchParams;
  readonly satin: StitchParams;
  readonly snapshot: SettingsSnapshot;
}

type Runs = readonly Float64Array[];

interface Closed {
  readonly params: string;
  readonly signature: string;
  readonly tookMs: number;
  readonly at: number;
  readonly runs: Runs;
}

/** What identifies a closed shape for reuse: its size and where it starts, ends and reaches. */
export function shapeSignature(points: readonly Point[]): string {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of points) {
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  }
  const first = points[0];
  const last = points.at(-1);
  const r = Math.round;
  return [points.length, r(first?.x ?? 0), r(first?.y ?? 0), r(last?.x ?? 0), r(last?.y ?? 0), r(minX), r(minY), r(maxX), r(maxY)].join(' ');
}

function straightPath(points: readonly Point[], closed: boolean): Path {
  return { subpaths: [{ closed, anchors: points.map((p) => ({ p, hIn: null, hOut: null, smooth: false })) }] };
}

export class LiveStitches {
  private closed: Closed | null = null;

  constructor(
    private readonly core: Pick<Core, 'runningLine' | 'quickZigzag' | 'fillPath' | 'satinPath'>,
    private readonly clock: () => number = () => performance.now(),
  ) {}

  /** The stroke's runs in millimetres; none where the engine could not stitch it. */
  runs(stroke: StrokeShape, defaults: StitchDefaults): Runs {
    if (stroke.points.length < 2) return [];
    // The facade keeps answers by the identity of their arguments: each call gets a list of its own.
    const points = stroke.points.slice();
    try {
      if (stroke.closed) return this.closedRuns(points, stroke, defaults);
      if (stroke.stitch === 'running') {
        const running = defaults.running as RunningParams;
        return [this.core.runningLine(points, running.stitchLenMm, defaults.snapshot.runningDynamicStrength)];
      }
      const satin = defaults.satin as SatinParams;
      const zigzag = this.core.quickZigzag(points, {
        widthMm: stroke.widthMm,
        spacingMm: satin.spacingMm,
        cap: stroke.caps ? capSetting(stroke.caps) : (satin.cap ?? 'none'),
        ...(stroke.widthProfile ? { widthProfile: stroke.widthProfile } : {}),
      });
      return [zigzag];
    } catch {
      return [];
    }
  }

  /** Forgets the last closed computation (a new stroke starts). */
  reset(): void {
    this.closed = null;
  }

  private closedRuns(points: Point[], stroke: StrokeShape, defaults: StitchDefaults): Runs {
    const params: StitchParams =
      stroke.stitch === 'satin'
        ? { ...(defaults.satin as SatinParams), widthMm: stroke.widthMm, style: 'auto', underlay: 'none' }
        : defaults.fill;
    const paramsKey = `${JSON.stringify(params)}|${defaults.snapshot.maxSatinStitchMm}`;
    const signature = shapeSignature(points);
    const now = this.clock();
    const last = this.closed;
    if (last && last.params === paramsKey) {
      if (last.signature === signature) return last.runs;
      if (last.tookMs > SLOW_CLOSED_MS && now - last.at < SLOW_REUSE_MS) return last.runs;
    }
    const path = straightPath(points, true);
    let runs: Runs;
    if (params.mode === 'satin') {
      runs = this.core.satinPath(path, params, { maxStitchMm: defaults.snapshot.maxSatinStitchMm });
    } else {
      const fill = this.core.fillPath(path, params as FillParams);
      runs = [...fill.underlay, ...fill.cover];
    }
    const end = this.clock();
    this.closed = { params: paramsKey, signature, tookMs: end - now, at: end, runs };
    return runs;
  }
}

function capSetting(caps: { readonly start: boolean; readonly end: boolean }): string {
  if (caps.start && caps.end) return 'both';
  return caps.start ? 'start' : caps.end ? 'end' : 'none';
}
