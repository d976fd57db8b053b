/**
 * A stitch plan drawn on a 2D canvas as the machine would sew it, up to a
 * playback position. The stitches go into an offscreen picture that grows
 * as playback advances, so a step forward strokes only the new segments;
 * the finished picture is remembered per plan and copied back when the
 * same plan is shown again at the same projection. Overlays (heat, focus,
 * trims, colour markers, the needle) are drawn over a copy on every refresh.
 *
 *   const preview = new StitchPreview(canvas);
 *   preview.resize(600, 400, devicePixelRatio, 0);
 *   preview.setPlan(plan, hoop, false, plan.stitches.length);
 *   preview.drawTo(120); // playback position
 */
import type { Hoop } from '../model/project';
import type { StitchPlan } from '../model/plan';
import { JobCancelled } from '../engine/job-scheduler';
import { type MemoryBudget, SHARED_TAB, pageMemoryBudget } from '../engine/cache/memory-budget';
import { HEAT_WORKER_COMMANDS, type HeatJob, type HeatSource, heatBitmap, heatFor, rememberHeat } from './heat';
import {
  type BlockStart,
  DEFAULT_PREVIEW_VIEW,
  type FitTransform,
  type PreviewView,
  type SegmentRecord,
  type TrimMark,
  applyView,
  blockStarts,
  fitTransform,
  previewBounds,
  screenToWorld,
  segmentKinds,
  trimMarks,
  worldToScreen,
} from './plan-segments';
import { drawBlockMarker, drawFocus, drawNeedle, drawTrimMark, strokeSegments } from './preview-draw';
import { PREVIEW_COLORS, referenceWidth } from './preview-style';

type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;
type Ctx = CanvasRenderingContext2D;

/** Segment ends closer than this many pixels are skipped while the view moves. */
const GESTURE_SIMPLIFY_PX = 1.8;
const FIT_MARGIN_PX = 14;

interface Remembered {
  key: string;
  picture: AnyCanvas | null;
  reference: StitchPlan | null;
  readonly kinds: readonly SegmentRecord[];
  readonly blocks: readonly BlockStart[];
  readonly trims: readonly TrimMark[];
}

const remembered = new WeakMap<StitchPlan, Remembered>();
const planNumbers = new WeakMap<StitchPlan, number>();
let planCount = 0;
const planNumber = (plan: StitchPlan) => planNumbers.get(plan) ?? (planNumbers.set(plan, ++planCount), planCount);

export interface StitchPreviewDeps {
  readonly budget?: MemoryBudget;
  readonly heat?: HeatSource;
  readonly makeCanvas?: (width: number, height: number) => AnyCanvas;
}

export class StitchPreview {
  private readonly ctx: Ctx;
  private readonly budget: MemoryBudget;
  private readonly makeCanvas: (width: number, height: number) => AnyCanvas;
  private offscreen: AnyCanvas;
  private off: Ctx;
  private plan: StitchPlan | null = null;
  private memo: Remembered | null = null;
  private hoop: Pick<Hoop, 'widthMm' | 'heightMm'> | null = null;
  private reference: StitchPlan | null = null;
  private focus: readonly number[] = [];
  private focusBoxes: { minX: number; minY: number; maxX: number; maxY: number }[] = [];
  private css = { width: 1, height: 1, ratio: 1 };
  private base: FitTransform = { scale: 1, offsetX: 0, offsetY: 0 };
  private view: PreviewView = DEFAULT_PREVIEW_VIEW;
  private options = { showJumps: false, showPoints: false, dark: true, colorChanges: false, heat: false, hoop: true };
  private drawn = 1;
  private shown = 0;
  private simplify = 0;
  private heatJob: HeatJob | null = null;
  private heatBlocked = false;
  private onHeatError: ((error: unknown) => void) | null = null;

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly deps: StitchPreviewDeps = {},
  ) {
    this.ctx = canvas.getContext('2d')!;
    this.budget = deps.budget ?? pageMemoryBudget();
    this.makeCanvas = deps.makeCanvas ?? ((w, h) => Object.assign(document.createElement('canvas'), { width: w, height: h }));
    this.offscreen = this.makeCanvas(1, 1);
    this.off = this.offscreen.getContext('2d') as Ctx;
  }

  get fit(): FitTransform {
    return applyView(this.base, this.view);
  }

  /** Commands drawn so far (the playback position). */
  get position(): number {
    return this.shown;
  }

  setPlan(plan: StitchPlan, hoop: Pick<Hoop, 'widthMm' | 'heightMm'> | null, showJumps: boolean, upTo: number, refit = true): void {
    this.cancelHeat();
    this.plan = plan;
    this.hoop = hoop;
    this.options.showJumps = showJumps;
    this.memo = remembered.get(plan) ?? this.remember(plan);
    this.computeFocusBoxes();
    if (refit) this.fitToView();
    this.redrawAll(upTo);
  }

  clearPlan(): void {
    this.cancelHeat();
    this.plan = null;
    this.memo = null;
    this.redrawAll(0);
  }

  setShowJumps(on: boolean): void {
    this.options.showJumps = on;
    this.redrawAll(this.shown);
  }

  setShowPoints(on: boolean): void {
    this.options.showPoints = on;
    this.redrawAll(this.shown);
  }

  setDarkBackground(on: boolean): void {
    this.options.dark = on;
    this.redrawAll(this.shown);
  }

  setDrawHoop(on: boolean): void {
    this.options.hoop = on;
    this.redrawAll(this.shown);
  }

  setShowColorChanges(on: boolean): void {
    this.options.colorChanges = on;
    this.refresh();
  }

  setShowHeat(on: boolean): void {
    this.options.heat = on;
    if (!on) {
      this.cancelHeat();
      this.heatBlocked = false;
    }
    this.refresh();
  }

  setFocus(colorIndices: readonly number[]): void {
    this.focus = colorIndices;
    this.computeFocusBoxes();
    this.refresh();
  }

  setReference(plan: StitchPlan | null): void {
    this.reference = plan;
    this.redrawAll(this.shown);
  }

  setHeatErrorHandler(handler: ((error: unknown) => void) | null): void {
    this.onHeatError = handler;
  }

  retryHeat(): void {
    this.heatBlocked = false;
    this.refresh();
  }

  setView(view: PreviewView, upTo: number, redraw = true): void {
    this.view = view;
    if (redraw) this.redrawAll(upTo);
  }

  /** The base fit of the plan (or the hoop) into the canvas. */
  fitToView(): void {
    this.base = fitTransform(previewBounds(this.plan, this.hoop), this.css.width, this.css.height, FIT_MARGIN_PX);
  }

  resize(width: number, height: number, ratio: number, upTo: number): void {
    this.css = { width: Math.max(1, width), height: Math.max(1, height), ratio: ratio > 0 ? ratio : 1 };
    const w = Math.max(1, Math.round(this.css.width * this.css.ratio));
    const h = Math.max(1, Math.round(this.css.height * this.css.ratio));
    this.canvas.width = w;
    this.canvas.height = h;
    this.offscreen = this.makeCanvas(w, h);
    this.off = this.offscreen.getContext('2d') as Ctx;
    this.fitToView();
    this.redrawAll(upTo);
  }

  beginViewGesture(): void {
    this.simplify = GESTURE_SIMPLIFY_PX;
  }

  setViewLive(view: PreviewView, upTo: number): void {
    this.view = view;
    this.redrawAll(upTo, this.simplify);
  }

  endViewGesture(view: PreviewView, upTo: number): void {
    this.simplify = 0;
    this.view = view;
    this.redrawAll(upTo);
  }

  worldToScreen(x: number, y: number) {
    return worldToScreen(this.fit, { x, y });
  }

  screenToWorld(x: number, y: number) {
    return screenToWorld(this.fit, { x, y });
  }

  /** Same as `screenToWorld`: the preview draws the plan in design millimetres. */
  screenToModel(x: number, y: number) {
    return this.screenToWorld(x, y);
  }

  pxPerMm(): number {
    return this.fit.scale;
  }

  /** Draws up to `upTo` commands: forward by stroking only what is new, backward from the start. */
  drawTo(upTo: number): void {
    const n = this.clampCount(upTo);
    if (n < this.drawn) this.reset();
    if (this.plan && n - 1 >= this.drawn) this.strokeRange(this.drawn, n - 1, 0);
    this.drawn = Math.max(this.drawn, n);
    this.shown = n;
    if (this.plan && n === this.plan.stitches.length) this.rememberPicture();
    this.refresh();
  }

  /** Segments stroked since the plan or the view last changed, for tests and benchmarks. */
  get strokedUpTo(): number {
    return this.drawn;
  }

  dispose(): void {
    this.cancelHeat();
    this.offscreen.width = 0;
    this.offscreen.height = 0;
    this.plan = null;
  }

  private clampCount(upTo: number): number {
    return Math.max(0, Math.min(Math.floor(upTo), this.plan?.stitches.length ?? 0));
  }

  private pictureKey(): string {
    const f = this.fit;
    const o = this.options;
    return [this.css.width, this.css.height, this.css.ratio, f.scale, f.offsetX, f.offsetY, o.showJumps, o.showPoints, o.dark, o.hoop].join('|');
  }

  private redrawAll(upTo: number, simplify = 0): void {
    const n = this.clampCount(upTo);
    const memo = this.memo;
    const full = this.plan !== null && n === this.plan.stitches.length;
    if (full && simplify === 0 && memo?.picture && memo.key === this.pictureKey() && memo.reference === this.reference) {
      this.off.setTransform(1, 0, 0, 1, 0, 0);
      this.off.clearRect(0, 0, this.offscreen.width, this.offscreen.height);
      this.off.drawImage(memo.picture as CanvasImageSource, 0, 0);
      this.drawn = n;
      this.shown = n;
      this.refresh();
      return;
    }
    this.reset();
    if (this.plan && n > 1) this.strokeRange(1, n - 1, simplify);
    this.drawn = Math.max(1, n);
    this.shown = n;
    if (full && simplify === 0) this.rememberPicture();
    this.refresh();
  }

  private reset(): void {
    const ctx = this.off;
    const r = this.css.ratio;
    ctx.setTransform(r, 0, 0, r, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = this.options.dark ? PREVIEW_COLORS.backgroundDark : PREVIEW_COLORS.backgroundLight;
    ctx.fillRect(0, 0, this.css.width, this.css.height);
    if (this.options.hoop && this.hoop) this.drawHoop(ctx);
    if (this.reference) this.drawReference(ctx, this.reference);
    this.drawn = 1;
  }

  private drawHoop(ctx: Ctx): void {
    const f = this.fit;
    const w = this.hoop!.widthMm * f.scale;
    const h = this.hoop!.heightMm * f.scale;
    const x = f.offsetX - w / 2;
    const y = f.offsetY - h / 2;
    ctx.strokeStyle = PREVIEW_COLORS.hoop;
    ctx.lineWidth = 1.5;
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.roundRect(x, y, w, h, 6);
    ctx.stroke();
  }

  private drawReference(ctx: Ctx, plan: StitchPlan): void {
    const f = this.fit;
    ctx.save();
    ctx.globalAlpha = 0.6;
    ctx.strokeStyle = PREVIEW_COLORS.reference;
    ctx.lineWidth = referenceWidth(f.scale);
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.beginPath();
    const s = plan.stitches;
    for (let i = 1; i < s.length; i += 1) {
      if (s[i]!.cmd !== 'stitch' || s[i - 1]!.cmd !== 'stitch') continue;
      ctx.moveTo(s[i - 1]!.x * f.scale + f.offsetX, s[i - 1]!.y * f.scale + f.offsetY);
      ctx.lineTo(s[i]!.x * f.scale + f.offsetX, s[i]!.y * f.scale + f.offsetY);
    }
    ctx.stroke();
    ctx.restore();
  }

  private strokeRange(from: number, to: number, simplify: number): void {
    strokeSegments(this.off, this.plan!, this.memo!.kinds, from, to, this.fit, {
      showJumps: this.options.showJumps,
      showPoints: this.options.showPoints,
      dark: this.options.dark,
      simplify,
    });
  }

  private remember(plan: StitchPlan): Remembered {
    const kinds = segmentKinds(plan.stitches);
    const memo: Remembered = { key: '', picture: null, reference: null, kinds, blocks: blockStarts(plan.stitches, kinds), trims: trimMarks(plan.stitches) };
    remembered.set(plan, memo);
    return memo;
  }

  private rememberPicture(): void {
    const plan = this.plan;
    const memo = this.memo;
    if (!plan || !memo) return;
    const copy = memo.picture && memo.picture.width === this.offscreen.width && memo.picture.height === this.offscreen.height
      ? memo.picture
      : this.makeCanvas(this.offscreen.width, this.offscreen.height);
    const ctx = copy.getContext('2d') as Ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, copy.width, copy.height);
    ctx.drawImage(this.offscreen as CanvasImageSource, 0, 0);
    memo.picture = copy;
    memo.key = this.pictureKey();
    memo.reference = this.reference;
    this.budget.remember(
      `preview-bitmap:${planNumber(plan)}`,
      this.budget.activeTab() || SHARED_TAB,
      copy.width * copy.height * 4 + 64 * plan.stitches.length,
      () => {
        memo.picture = null;
        memo.key = '';
      },
    );
  }

  private computeFocusBoxes(): void {
    this.focusBoxes = [];
    if (!this.plan || !this.memo || this.focus.length === 0) return;
    const wanted = new Set(this.focus);
    const boxes = new Map<number, { minX: number; minY: number; maxX: number; maxY: number }>();
    this.plan.stitches.forEach((c, i) => {
      const colour = this.memo!.kinds[i]!.colorIndex;
      if (c.cmd !== 'stitch' || !wanted.has(colour)) return;
      const b = boxes.get(colour) ?? { minX: c.x, minY: c.y, maxX: c.x, maxY: c.y };
      boxes.set(colour, { minX: Math.min(b.minX, c.x), minY: Math.min(b.minY, c.y), maxX: Math.max(b.maxX, c.x), maxY: Math.max(b.maxY, c.y) });
    });
    this.focusBoxes = [...boxes.values()];
  }

  /** The offscreen picture, then the overlays. */
  private refresh(): void {
    const ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.drawImage(this.offscreen as CanvasImageSource, 0, 0);
    const plan = this.plan;
    const memo = this.memo;
    if (!plan || !memo) return;
    const r = this.css.ratio;
    ctx.setTransform(r, 0, 0, r, 0, 0);
    const f = this.fit;
    const n = this.shown;
    if (this.options.heat) this.drawHeat(ctx, plan);
    for (const box of this.focusBoxes) drawFocus(ctx, box, f);
    if (this.options.showJumps) for (const t of memo.trims) if (t.at < n) drawTrimMark(ctx, worldToScreen(f, t));
    if (this.options.colorChanges) {
      for (const b of memo.blocks) if (b.at < n) drawBlockMarker(ctx, worldToScreen(f, b), b.label, this.threadHex(b.colorIndex));
    }
    if (n > 0) {
      const last = plan.stitches[n - 1]!;
      drawNeedle(ctx, worldToScreen(f, last));
    }
  }

  threadHex(colorIndex: number): string {
    const threads = this.plan?.threadOrder ?? [];
    if (threads.length === 0) return PREVIEW_COLORS.noThread;
    return threads[Math.min(colorIndex, threads.length - 1)]!.hex;
  }

  private drawHeat(ctx: Ctx, plan: StitchPlan): void {
    let cells = heatFor(plan);
    if (!cells) {
      const source = this.deps.heat;
      if (!source) return;
      if (plan.stitches.length < HEAT_WORKER_COMMANDS) {
        cells = source.onPage(plan);
        rememberHeat(plan, cells);
      } else {
        this.requestHeat(plan, source);
        return;
      }
    }
    const bitmap = heatBitmap(cells, this.makeCanvas);
    if (!bitmap) return;
    const f = this.fit;
    ctx.save();
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(
      bitmap.canvas as CanvasImageSource,
      (bitmap.minX - 0.5) * f.scale + f.offsetX,
      (bitmap.minY - 0.5) * f.scale + f.offsetY,
      bitmap.width * f.scale,
      bitmap.height * f.scale,
    );
    ctx.restore();
  }

  private requestHeat(plan: StitchPlan, source: HeatSource): void {
    if (this.heatJob || this.heatBlocked) return;
    const job = source.inWorker(plan);
    this.heatJob = job;
    job.promise.then(
      (cells) => {
        if (this.heatJob !== job) return;
        this.heatJob = null;
        rememberHeat(plan, cells);
        if (this.plan === plan && this.options.heat) this.refresh();
      },
      (error: unknown) => {
        if (this.heatJob !== job) return;
        this.heatJob = null;
        if (error instanceof JobCancelled) return;
        this.heatBlocked = true;
        this.onHeatError?.(error);
      },
    );
  }

  private cancelHeat(): void {
    this.heatJob?.cancel();
    this.heatJob = null;
  }
}
