// Freehand drawing: a drag becomes a smooth path, a running or satin line,
// or a fill or satin area when it ends at its start. The smoothing and the
// curve fit are core's; the tool collects the samples, shows the stroke
// once per frame and adds one object per stroke. The tool stays active.
import type { Point } from '../../model/path';
import type { SettingsSnapshot } from '../../model/plan';
import type { Affine } from '../../model/project';
import type { SatinParams, WidthProfilePoint } from '../../model/stitch-params';
import type { LiveStroke } from '../../view/gesture-store';
import { Outline, drawColorId } from '../../editor/edits/drawing';
import { currentSnapshot } from '../../engine/stitch-job-requests';
import { type JoinedRegion, copiesAxisId, copyTransforms, isClosedShape, joinedRegion } from '../drawing';
import { registerTool } from '../registry';
import { FreehandControls } from './FreehandControls';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { FreehandOverlay } from './FreehandOverlay';
import { PressureDrawing, type PressureRecord, addPressureSample, startPressure } from './pressure';
import { LiveStitches, type StitchDefaults } from './live-stitches';
import { keptStrokesFor } from './kept-strokes';
import { joinedDraft, regionStrokeShape, shapePoints } from './joined-stroke';

/** Slower live smoothing than this shows the previous path with the new samples as its tail for one frame. */
const SLOW_LIVE_MS = 8;
const SAME_POINT_MM = 0.0001;

/** The smoothed part of the live stroke and the samples after it. */
interface LiveShape {
  readonly points: readonly Point[];
  readonly tail: readonly Point[];
  readonly closed: boolean;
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
  private readonly stitches: LiveStitches;

  constructor(
    private readonly context: ToolContext,
    private readonly frame: FrameRequest = nextFrame,
    private readonly clock: () => number = () => performance.now(),
    private readonly snapshot: () => SettingsSnapshot = currentSnapshot,
  ) {
    super();
    this.stitches = new LiveStitches(context.core, clock);
  }

  override onPointerDown(info: ToolPointerInfo) {
    const view = this.context.view.getState();
    const drawing = view.freehandPressure && view.freehandStitch === 'satin' ? PressureDrawing.On : PressureDrawing.Off;
    const pressure = startPressure(info.pointerType, drawing, info.point, info.pressure);
    this.stroke = { points: [info.point], pressure, region: joinedRegion(this.context), live: null, upto: 0, cooled: false };
    this.stitches.reset();
    this.context.gesture.getState().set({ copies: copyTransforms(this.context) });
  }

  override onPointerMove(info: ToolPointerInfo) {
    const stroke = this.stroke;
    if (!stroke) return;
    // A pen that lifted off the screen without ending the stroke only hovers.
    if (stroke.pressure && info.buttons === 0) return;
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
    const { buttons: _released, ...last } = info;
    this.onPointerMove({ ...last, pressure: stroke.pressure?.samples.at(-1)?.pressure ?? 0.5 });
    const placements = this.context.gesture.getState().copies;
    this.clear();
    // The facade keeps answers by the identity of their arguments, and the
    // sample lists grow in place: each call gets a list of its own.
    const keepOpen = info.shiftKey || info.altKey;
    const path = stroke.region ? regionStrokeShape(this.context, stroke.region, stroke.points, keepOpen) : this.smoothed(stroke.points, keepOpen);
    if (!path) return;
    const view = this.context.view.getState();
    const before = new Set(this.context.editor.getState().project.objects.map((o) => o.id));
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
    // Inside a joined region the joined preview showed the result; nothing stays of the stroke.
    if (!stroke.region) this.keep(stroke, before, placements, outline === Outline.Closed || view.freehandStitch === 'satin');
  }

  /**
   * A closed or satin stroke's stitches take the picture a while to show:
   * its live stitches stay until the picture lists the new objects.
   */
  private keep(stroke: Stroke, before: ReadonlySet<string>, placements: readonly Affine[], slowToShow: boolean) {
    const runs = stroke.live?.runs;
    if (!slowToShow || !runs || runs.length === 0 || !pictureOn(this.context)) return;
    const made = this.context.editor.getState().project.objects.filter((o) => !before.has(o.id)).map((o) => o.id);
    if (made.length === 0) return;
    keptStrokesFor(this.context.editor).getState().keep({
      runs,
      colour: stroke.live!.colour,
      placements,
      requiredIds: made,
    });
  }

  override onCancel() {
    this.clear();
  }

  private clear() {
    this.stroke = null;
    this.framePending = false;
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
  private joinedShape(stroke: Stroke, region: JoinedRegion): LiveShape {
    const path = regionStrokeShape(this.context, region, stroke.points, false);
    stroke.upto = stroke.points.length;
    this.context.gesture.getState().setJoinedDraft(path ? joinedDraft(this.context, path) : null);
    const { points, closed } = path ? shapePoints(this.context, path) : { points: [...stroke.points], closed: false };
    return { points, closed, tail: [] };
  }

  /** Smoothing 0…1 and auto-close; Shift or Alt keep a stroke open that would close by itself. */
  private options(keepOpen: boolean): [number, boolean] {
    const smoothing = this.context.settings.freehandSmoothing() / 10;
    return [smoothing, this.context.view.getState().freehandClose && !keepOpen];
  }

  private showLive(stroke: Stroke) {
    const shape = this.liveShape(stroke);
    const look = this.look();
    const open = !shape.closed;
    const widthProfile =
      open && look.stitch === 'satin' && stroke.pressure?.supported
        ? (this.context.core.pressureWidthProfile(stroke.pressure.samples.slice(), look.widthMm) ?? undefined)
        : undefined;
    const all = [...shape.points, ...shape.tail];
    const picture = pictureOn(this.context);
    const caps = open && look.stitch === 'satin' ? this.capsOf(all, look.widthMm, widthProfile) : look.caps;
    const runs = picture
      ? this.stitches.runs({ points: all, closed: shape.closed, stitch: look.stitch, widthMm: look.widthMm, widthProfile, caps }, this.defaults())
      : null;
    const outline = !picture && widthProfile ? this.profileOutline(all, look.widthMm, widthProfile) : undefined;
    const live: LiveStroke = {
      ...shape,
      ...look,
      caps,
      ...(widthProfile ? { widthProfile } : {}),
      ...(outline ? { outline } : {}),
      runs,
    };
    stroke.live = live;
    this.context.gesture.getState().set({ freehand: all.length >= 2 ? live : null });
  }

  /**
   * The live step: the stroke smoothed as far as it has come. After a slow
   * smoothing the last path is shown once more with the new samples as its
   * tail, so a long stroke never holds up the pointer.
   */
  private liveShape(stroke: Stroke): LiveShape {
    if (stroke.region) return this.joinedShape(stroke, stroke.region);
    const previous = stroke.live;
    if (previous && stroke.cooled) {
      stroke.cooled = false;
      return { points: previous.points, closed: previous.closed, tail: stroke.points.slice(stroke.upto) };
    }
    const started = this.clock();
    const smoothed = this.context.core.smoothFreehandPoints(stroke.points.slice(), ...this.options(false));
    if (previous && this.clock() - started > SLOW_LIVE_MS) {
      stroke.cooled = true;
      return { points: previous.points, closed: previous.closed, tail: stroke.points.slice(stroke.upto) };
    }
    stroke.upto = stroke.points.length;
    if (smoothed) return { points: smoothed.pts, closed: smoothed.closed, tail: [] };
    return { points: [...stroke.points], closed: false, tail: [] };
  }

  /** The satin's cap setting; "auto" rounds off the ends that no line of the design runs into. */
  private capsOf(points: readonly Point[], widthMm: number, profile: readonly WidthProfilePoint[] | undefined): LiveStroke['caps'] {
    const satin = this.context.settings.satinDefaults();
    const cap = satin.mode === 'satin' ? satin.cap : undefined;
    if (cap !== 'auto' || points.length < 2) return capEnds(cap);
    const startHalf = (profile?.[0]?.widthMm ?? widthMm) / 2;
    const endHalf = (profile?.at(-1)?.widthMm ?? widthMm) / 2;
    try {
      return this.context.core.strokeFreeEnds(this.context.editor.getState().project, points[0]!, points.at(-1)!, startHalf, endHalf);
    } catch {
      return capEnds(cap);
    }
  }

  private profileOutline(points: readonly Point[], widthMm: number, widthProfile: readonly WidthProfilePoint[]): string | undefined {
    const satin = this.context.settings.satinDefaults() as SatinParams;
    const path = { subpaths: [{ closed: false, anchors: points.map((p) => ({ p, hIn: null, hOut: null, smooth: false })) }] };
    try {
      return this.context.core.satinOutlinePathText(path, { ...satin, widthMm, widthProfile }) ?? undefined;
    } catch {
      return undefined;
    }
  }

  private defaults(): StitchDefaults {
    const { settings } = this.context;
    return { running: settings.runningDefaults(), fill: settings.fillDefaults(), satin: settings.satinDefaults(), snapshot: this.snapshot() };
  }

  private look(): Pick<LiveStroke, 'stitch' | 'widthMm' | 'colour' | 'caps'> {
    const view = this.context.view.getState();
    const { project, selection } = this.context.editor.getState();
    const satin = this.context.settings.satinDefaults();
    const colourId = drawColorId(project, selection, view.freehandColorId);
    const colour = project.palette.find((p) => p.id === colourId)?.hex ?? '#888888';
    const widthMm = view.freehandSatinWidthMm ?? (satin.mode === 'satin' ? satin.widthMm : 3);
    return { stitch: view.freehandStitch, widthMm, colour, caps: capEnds(satin.mode === 'satin' ? satin.cap : undefined) };
  }
}

/** The live stitches replace the plain preview while the picture of stitches is shown. */
export function pictureOn(context: Pick<ToolContext, 'view'>): boolean {
  const { stitchView, liveCalc } = context.view.getState();
  return stitchView && liveCalc;
}

// Without the design to judge by, "auto" finds both ends free.
function capEnds(cap: SatinParams['cap']): LiveStroke['caps'] {
  return { start: cap === 'auto' || cap === 'both' || cap === 'start', end: cap === 'auto' || cap === 'both' || cap === 'end' };
}

registerTool({ id: 'freehand', create: (context) => new FreehandTool(context), Overlay: FreehandOverlay, Controls: FreehandControls, everySample: true });
