// Freehand drawing: a drag becomes a smooth path, a running or satin line,
// or a fill or satin area when it ends at its start. The smoothing and the
// curve fit are core's; the tool collects the samples, shows the stroke
// once per frame and adds one object per stroke. The tool stays active.
import type { Point } from '../../model/path';
import { Outline, drawColorId } from '../../editor/edits/drawing';
import { type JoinedRegion, copiesAxisId, copyTransforms, isClosedShape, joinedRegion } from '../drawing';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { FreehandOverlay } from './FreehandOverlay';
import { PressureDrawing, type PressureRecord, addPressureSample, startPressure } from './pressure';
import { joinedDraft, regionStrokeShape, shapePoints } from './joined-stroke';

/** Slower live smoothing than this shows the previous path with the new samples as its tail for one frame. */
const SLOW_LIVE_MS = 8;
const SAME_POINT_MM = 0.0001;

export interface LiveStroke {
  readonly points: readonly Point[];
  /** Samples after the smoothed points, drawn as they came. */
  readonly tail: readonly Point[];
  readonly closed: boolean;
  readonly stitch: 'running' | 'satin';
  readonly widthMm: number;
  readonly colour: string;
}

interface Stroke {
  readonly points: Point[];
  readonly pressure: PressureRecord | null;
  /** The joined symmetry region the stroke is drawn into, taken at the press. */
  readonly region: JoinedRegion | null;
  live: LiveStroke | null;
  upto: number;
  cooled: boolean;
}

export type FrameRequest = (run: () => void) => void;

const nextFrame: FrameRequest = (run) => (typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => run()) : run());

export class FreehandTool extends StateNode {
  static override id = 'freehand';
  private stroke: Stroke | null = null;
  private framePending = false;

  constructor(
    private readonly context: ToolContext,
    private readonly frame: FrameRequest = nextFrame,
    private readonly clock: () => number = () => performance.now(),
  ) {
    super();
  }

  override onPointerDown(info: ToolPointerInfo) {
    const view = this.context.view.getState();
    const drawing = view.freehandPressure && view.freehandStitch === 'satin' ? PressureDrawing.On : PressureDrawing.Off;
    const pressure = startPressure(info.pointerType, drawing, info.point, info.pressure);
    this.stroke = { points: [info.point], pressure, region: joinedRegion(this.context), live: null, upto: 0, cooled: false };
    this.context.gesture.getState().set({ copies: copyTransforms(this.context) });
  }

  override onPointerMove(info: ToolPointerInfo) {
    const stroke = this.stroke;
    if (!stroke) return;
    if (stroke.pressure) addPressureSample(stroke.pressure, this.insideRegion(stroke, info.point), info.pressure);
    const last = stroke.points.at(-1)!;
    if (Math.hypot(info.point.x - last.x, info.point.y - last.y) <= SAME_POINT_MM) return;
    stroke.points.push(info.point);
    if (this.framePending) return;
    this.framePending = true;
    this.frame(() => {
      this.framePending = false;
      if (this.stroke === stroke) this.showLive(stroke);
    });
  }

  override onPointerUp(info: ToolPointerInfo) {
    const stroke = this.stroke;
    if (!stroke) return;
    // A lifted pen reports no pressure; the release point keeps the last one.
    this.onPointerMove({ ...info, pressure: stroke.pressure?.samples.at(-1)?.pressure ?? 0.5 });
    this.clear();
    // The facade keeps answers by the identity of their arguments, and the
    // sample lists grow in place: each call gets a list of its own.
    const keepOpen = info.shiftKey || info.altKey;
    const path = stroke.region
      ? regionStrokeShape(this.context, stroke.region, stroke.points, keepOpen)
      : this.smoothed(stroke.points, keepOpen);
    if (!path) return;
    const view = this.context.view.getState();
    const outline = isClosedShape(path) ? Outline.Closed : Outline.Open;
    const profile = outline === Outline.Open && stroke.pressure?.supported && view.freehandStitch === 'satin'
      ? this.context.core.pressureWidthProfile(stroke.pressure.samples.slice(), this.look().widthMm)
      : null;
    this.context.editor.getState().addDrawnPath({
      kind: 'freehand',
      path,
      outline,
      drawColor: view.freehandColorId,
      stitch: view.freehandStitch,
      widthMm: view.freehandSatinWidthMm,
      ...(profile ? { widthProfile: profile } : {}),
      ...(stroke.region ? { symmetryId: stroke.region.axis.id, joinedSector: stroke.region.sector } : { symmetryId: copiesAxisId(this.context) }),
    });
  }

  override onCancel() {
    this.clear();
  }

  private clear() {
    this.stroke = null;
    this.context.gesture.getState().set({ freehand: null, copies: [], joinedDraft: null });
  }

  private smoothed(points: readonly Point[], keepOpen: boolean) {
    const subpath = this.context.core.smoothFreehand(points.slice(), ...this.options(keepOpen));
    return subpath ? { subpaths: [subpath] } : null;
  }

  private insideRegion(stroke: Stroke, p: Point): Point {
    return stroke.region ? this.context.core.clampToSector(stroke.region.axis, stroke.region.sector, p) : p;
  }

  /** Inside a joined region every frame shows the region shape, and its object as the joined draft. */
  private showJoined(stroke: Stroke, region: JoinedRegion) {
    const path = regionStrokeShape(this.context, region, stroke.points, false);
    const { points, closed } = path ? shapePoints(this.context, path) : { points: [...stroke.points], closed: false };
    const live: LiveStroke = { points, tail: [], closed, ...this.look() };
    stroke.live = live;
    stroke.upto = stroke.points.length;
    this.context.gesture.getState().set({ freehand: points.length >= 2 ? live : null });
    this.context.gesture.getState().setJoinedDraft(path ? joinedDraft(this.context, path) : null);
  }

  /** Smoothing 0…1 and auto-close; Shift or Alt keep a stroke open that would close by itself. */
  private options(keepOpen: boolean): [number, boolean] {
    const smoothing = this.context.settings.freehandSmoothing() / 10;
    return [smoothing, this.context.view.getState().freehandClose && !keepOpen];
  }

  private showLive(stroke: Stroke) {
    if (stroke.region) return this.showJoined(stroke, stroke.region);
    const previous = stroke.live;
    let points: readonly Point[];
    let closed = false;
    let tail: readonly Point[] = [];
    if (previous && stroke.cooled) {
      stroke.cooled = false;
      ({ points, closed } = previous);
      tail = stroke.points.slice(stroke.upto);
    } else {
      const started = this.clock();
      const smoothed = this.context.core.smoothFreehandPoints(stroke.points.slice(), ...this.options(false));
      if (previous && this.clock() - started > SLOW_LIVE_MS) {
        stroke.cooled = true;
        ({ points, closed } = previous);
        tail = stroke.points.slice(stroke.upto);
      } else if (smoothed) {
        points = smoothed.pts;
        closed = smoothed.closed;
        stroke.upto = stroke.points.length;
      } else {
        points = [...stroke.points];
        stroke.upto = stroke.points.length;
      }
    }
    const live: LiveStroke = { points, tail, closed, ...this.look() };
    stroke.live = live;
    this.context.gesture.getState().set({ freehand: live.points.length + live.tail.length >= 2 ? live : null });
  }

  private look(): Pick<LiveStroke, 'stitch' | 'widthMm' | 'colour'> {
    const view = this.context.view.getState();
    const { project, selection } = this.context.editor.getState();
    const satin = this.context.settings.satinDefaults();
    const colourId = drawColorId(project, selection, view.freehandColorId);
    const colour = project.palette.find((p) => p.id === colourId)?.hex ?? '#888888';
    const widthMm = view.freehandSatinWidthMm ?? (satin.mode === 'satin' ? satin.widthMm : 3);
    return { stitch: view.freehandStitch, widthMm, colour };
  }
}

registerTool({ id: 'freehand', create: (context) => new FreehandTool(context), Overlay: FreehandOverlay, everySample: true });
