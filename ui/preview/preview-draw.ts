// The strokes of the stitch preview, in canvas pixels: stitches and jumps,
// needle points, and the overlay marks (trims, colour blocks, focus, needle).
import type { Point } from '../model/path';
import type { StitchPlan } from '../model/plan';
import type { FitTransform, SegmentRecord } from './plan-segments';
import { PREVIEW_COLORS, isLightColor, pointRadius, stitchWidth } from './preview-style';

type Ctx = CanvasRenderingContext2D;

export interface StrokeOptions {
  readonly showJumps: boolean;
  readonly showPoints: boolean;
  readonly dark: boolean;
  /** Pixels; a segment end nearer the last drawn point in both x and y is skipped. 0 draws all. */
  readonly simplify: number;
}

const threadHex = (plan: StitchPlan, colorIndex: number) => {
  const t = plan.threadOrder;
  return t.length === 0 ? PREVIEW_COLORS.noThread : t[Math.min(colorIndex, t.length - 1)]!.hex;
};

/** Style of a segment: "jump", or the colour index of a stitch; null for what is not drawn. */
const styleOf = (k: SegmentRecord, showJumps: boolean): string | null =>
  k.kind === 'stitch' ? `s${k.colorIndex}` : k.kind === 'jump' && showJumps ? 'jump' : null;

/** Strokes segments [from, to] (segment i runs from command i − 1 to i), one path per run of one style. */
export function strokeSegments(ctx: Ctx, plan: StitchPlan, kinds: readonly SegmentRecord[], from: number, to: number, f: FitTransform, o: StrokeOptions): void {
  const s = plan.stitches;
  const sx = (i: number) => s[i]!.x * f.scale + f.offsetX;
  const sy = (i: number) => s[i]!.y * f.scale + f.offsetY;
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  let style: string | null = null;
  let last: Point | null = null;
  const flush = () => {
    if (style === null) return;
    ctx.stroke();
    style = null;
  };
  for (let i = Math.max(1, from); i <= to && i < s.length; i += 1) {
    const next = styleOf(kinds[i]!, o.showJumps);
    if (next === null) {
      flush();
      last = null;
      continue;
    }
    if (next !== style) {
      flush();
      style = next;
      ctx.beginPath();
      if (next === 'jump') {
        ctx.strokeStyle = PREVIEW_COLORS.jump;
        ctx.lineWidth = 1;
        ctx.setLineDash([4, 3]);
      } else {
        ctx.strokeStyle = threadHex(plan, kinds[i]!.colorIndex);
        ctx.lineWidth = stitchWidth(f.scale);
        ctx.setLineDash([]);
      }
      last = { x: sx(i - 1), y: sy(i - 1) };
      ctx.moveTo(last.x, last.y);
    }
    const x = sx(i);
    const y = sy(i);
    if (o.simplify > 0 && last && Math.abs(x - last.x) < o.simplify && Math.abs(y - last.y) < o.simplify && i < to) continue;
    ctx.lineTo(x, y);
    last = { x, y };
  }
  flush();
  ctx.restore();
  if (o.showPoints) drawPoints(ctx, plan, kinds, from, to, f, o.dark);
}

function drawPoints(ctx: Ctx, plan: StitchPlan, kinds: readonly SegmentRecord[], from: number, to: number, f: FitTransform, dark: boolean): void {
  const s = plan.stitches;
  const r = pointRadius(f.scale);
  ctx.save();
  ctx.fillStyle = dark ? PREVIEW_COLORS.pointDark : PREVIEW_COLORS.pointLight;
  let block = -1;
  let lastDot: Point | null = null;
  const dot = (i: number) => {
    const p = { x: s[i]!.x * f.scale + f.offsetX, y: s[i]!.y * f.scale + f.offsetY };
    if (lastDot && Math.hypot(p.x - lastDot.x, p.y - lastDot.y) < 3 * r) return;
    ctx.moveTo(p.x + r, p.y);
    ctx.arc(p.x, p.y, r, 0, Math.PI * 2);
    lastDot = p;
  };
  ctx.beginPath();
  for (let i = Math.max(1, from); i <= to && i < s.length; i += 1) {
    const k = kinds[i]!;
    if (k.kind !== 'stitch') continue;
    if (k.colorIndex !== block) {
      // One fill per colour block.
      ctx.fill();
      ctx.beginPath();
      block = k.colorIndex;
    }
    if (kinds[i - 1]?.kind !== 'stitch') dot(i - 1);
    dot(i);
  }
  ctx.fill();
  ctx.restore();
}

export function drawTrimMark(ctx: Ctx, p: Point): void {
  ctx.save();
  ctx.beginPath();
  ctx.arc(p.x, p.y, 7.5, 0, Math.PI * 2);
  ctx.globalAlpha = 0.92;
  ctx.fillStyle = '#ffffff';
  ctx.fill();
  ctx.globalAlpha = 0.55;
  ctx.strokeStyle = '#000000';
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.globalAlpha = 1;
  ctx.fillStyle = PREVIEW_COLORS.scissors;
  ctx.font = '11px "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText('✂', p.x, p.y + 0.5);
  ctx.restore();
}

export function drawBlockMarker(ctx: Ctx, p: Point, label: number, hex: string): void {
  ctx.save();
  ctx.beginPath();
  ctx.arc(p.x, p.y, 7, 0, Math.PI * 2);
  ctx.fillStyle = hex;
  ctx.fill();
  ctx.lineWidth = 2;
  ctx.strokeStyle = '#ffffff';
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(p.x, p.y, 8, 0, Math.PI * 2);
  ctx.lineWidth = 1;
  ctx.strokeStyle = 'rgba(0, 0, 0, 0.6)';
  ctx.stroke();
  ctx.fillStyle = isLightColor(hex) ? '#111' : '#ffffff';
  ctx.font = 'bold 9px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(String(label), p.x, p.y + 0.5);
  ctx.restore();
}

export function drawFocus(ctx: Ctx, box: { minX: number; minY: number; maxX: number; maxY: number }, f: FitTransform): void {
  const x = box.minX * f.scale + f.offsetX - 4;
  const y = box.minY * f.scale + f.offsetY - 4;
  const w = (box.maxX - box.minX) * f.scale + 8;
  const h = (box.maxY - box.minY) * f.scale + 8;
  ctx.save();
  ctx.globalAlpha = 0.9;
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 3;
  ctx.strokeRect(x, y, w, h);
  ctx.globalAlpha = 1;
  ctx.strokeStyle = PREVIEW_COLORS.focusDark;
  ctx.lineWidth = 1.5;
  ctx.setLineDash([6, 4]);
  ctx.strokeRect(x, y, w, h);
  ctx.restore();
}

export function drawNeedle(ctx: Ctx, p: Point): void {
  ctx.save();
  ctx.strokeStyle = PREVIEW_COLORS.needle;
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  ctx.moveTo(p.x - 5.5, p.y);
  ctx.lineTo(p.x + 5.5, p.y);
  ctx.moveTo(p.x, p.y - 5.5);
  ctx.lineTo(p.x, p.y + 5.5);
  ctx.stroke();
  ctx.fillStyle = PREVIEW_COLORS.needle;
  ctx.beginPath();
  ctx.arc(p.x, p.y, 1.8, 0, Math.PI * 2);
  ctx.fill();
  ctx.restore();
}
