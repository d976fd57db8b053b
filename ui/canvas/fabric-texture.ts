/**
 * Fabric under the stitches: repeating textures for appliqué fabrics and the
 * tint of fill areas, painted on a 2D context that draws in design
 * millimetres (`scale` is pixels per millimetre). The film stage paints its
 * fabric pieces with the same patterns.
 *
 *   ctx.setTransform(view.scale, 0, 0, view.scale, view.tx, view.ty);
 *   paintAreaUnderlay(ctx, object, '#c0392b', view.scale);
 */
import type { DesignObject } from '../model/project';
import { satinStyleCache } from '../engine/satin-styles';
import { mixHex } from '../preview/thread-paint';
import { pathText } from '../view/path-text';

export type FabricKind = 'teddy' | 'waffle' | 'smooth';

/** How many millimetres of fabric one texture tile shows. */
export const FABRIC_TILE_MM: Readonly<Record<FabricKind, number>> = { teddy: 16, waffle: 6, smooth: 3 };

const MAX_TILES = 24;

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
type TileCtx = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;
type Tile = OffscreenCanvas | HTMLCanvasElement;

/** The tile edge in pixels for a view: its millimetres at the scale, kept between 32 and 512. */
export function fabricTilePx(kind: FabricKind, scale: number): number {
  return Math.min(512, Math.max(32, Math.round(FABRIC_TILE_MM[kind] * scale)));
}

/** A fixed sequence, so a fabric looks the same on every redraw and machine. */
export function lcg(seed: number): () => number {
  let x = seed >>> 0;
  return () => {
    x = (Math.imul(1664525, x) + 1013904223) >>> 0;
    return x / 4294967296;
  };
}

function newTile(size: number): Tile {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(size, size);
  const canvas = document.createElement('canvas');
  canvas.width = size;
  canvas.height = size;
  return canvas;
}

/** Draws `shape` at (x, y) and, where it reaches over the tile's border, again one tile over, so the tile repeats without seams. */
function wrapped(size: number, x: number, y: number, reach: number, shape: (x: number, y: number) => void): void {
  for (const dx of [-size, 0, size]) {
    for (const dy of [-size, 0, size]) {
      const cx = x + dx;
      const cy = y + dy;
      if (cx + reach < 0 || cy + reach < 0 || cx - reach > size || cy - reach > size) continue;
      shape(cx, cy);
    }
  }
}

function paintTeddy(ctx: TileCtx, hex: string, size: number): void {
  const random = lcg(32465);
  ctx.fillStyle = mixHex(hex, -0.05);
  ctx.fillRect(0, 0, size, size);
  const layers: readonly [number, number, number, number][] = [
    [0.16, 26, 0.16, 0.34],
    [0.07, 90, 0.2, 0.34],
    [0.03, 220, 0.26, 0.3],
  ];
  for (const [fraction, count, shade, alpha] of layers) {
    for (let i = 0; i < count; i += 1) {
      const x = random() * size;
      const y = random() * size;
      const radius = size * fraction * (0.6 + 0.8 * random());
      const r = random();
      const tone = mixHex(hex, r > 0.45 ? shade : -0.9 * shade);
      wrapped(size, x, y, radius, (cx, cy) => {
        const gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, radius);
        gradient.addColorStop(0, withAlpha(tone, alpha));
        gradient.addColorStop(1, withAlpha(tone, 0));
        ctx.fillStyle = gradient;
        ctx.beginPath();
        ctx.arc(cx, cy, radius, 0, Math.PI * 2);
        ctx.fill();
      });
    }
  }
  ctx.lineCap = 'round';
  ctx.lineWidth = Math.max(0.6, 0.004 * size);
  ctx.globalAlpha = 0.22;
  for (let i = 0; i < 900; i += 1) {
    const x = random() * size;
    const y = random() * size;
    const angle = random() * Math.PI * 2;
    const length = size * (0.006 + 0.018 * random());
    ctx.strokeStyle = random() > 0.5 ? mixHex(hex, 0.3) : mixHex(hex, -0.28);
    wrapped(size, x, y, length, (cx, cy) => {
      ctx.beginPath();
      ctx.moveTo(cx, cy);
      ctx.lineTo(cx + Math.cos(angle) * length, cy + Math.sin(angle) * length);
      ctx.stroke();
    });
  }
  ctx.globalAlpha = 1;
}

function roundedSquare(ctx: TileCtx, x: number, y: number, side: number, radius: number): void {
  ctx.beginPath();
  ctx.moveTo(x + radius, y);
  ctx.arcTo(x + side, y, x + side, y + side, radius);
  ctx.arcTo(x + side, y + side, x, y + side, radius);
  ctx.arcTo(x, y + side, x, y, radius);
  ctx.arcTo(x, y, x + side, y, radius);
  ctx.closePath();
}

function paintWaffle(ctx: TileCtx, hex: string, size: number): void {
  ctx.fillStyle = mixHex(hex, -0.1);
  ctx.fillRect(0, 0, size, size);
  const cell = size / 2;
  const inset = 0.12 * cell;
  const side = cell - 2 * inset;
  const edge = Math.max(0.7, 0.03 * cell);
  for (let row = 0; row < 2; row += 1) {
    for (let col = 0; col < 2; col += 1) {
      const x = col * cell + inset;
      const y = row * cell + inset;
      const gradient = ctx.createLinearGradient(x, y, x + side, y + side);
      gradient.addColorStop(0, mixHex(hex, 0.11));
      gradient.addColorStop(0.55, mixHex(hex, 0.02));
      gradient.addColorStop(1, mixHex(hex, -0.07));
      roundedSquare(ctx, x, y, side, 0.3 * side);
      ctx.fillStyle = gradient;
      ctx.fill();
      ctx.lineWidth = edge;
      ctx.globalAlpha = 0.4;
      ctx.strokeStyle = mixHex(hex, 0.24);
      ctx.beginPath();
      ctx.moveTo(x, y + side);
      ctx.lineTo(x, y);
      ctx.lineTo(x + side, y);
      ctx.stroke();
      ctx.globalAlpha = 0.32;
      ctx.strokeStyle = mixHex(hex, -0.3);
      ctx.beginPath();
      ctx.moveTo(x + side, y);
      ctx.lineTo(x + side, y + side);
      ctx.lineTo(x, y + side);
      ctx.stroke();
      ctx.globalAlpha = 1;
    }
  }
}

function paintSmooth(ctx: TileCtx, hex: string, size: number): void {
  const random = lcg(20908);
  ctx.fillStyle = hex;
  ctx.fillRect(0, 0, size, size);
  const stripe = size / 14;
  ctx.globalAlpha = 0.5;
  for (let i = 0; i < 14; i += 1) {
    ctx.fillStyle = mixHex(hex, i % 2 === 0 ? 0.05 : -0.05);
    ctx.fillRect(i * stripe, 0, stripe / 2, size);
  }
  for (let i = 0; i < 14; i += 1) {
    ctx.fillStyle = mixHex(hex, i % 2 === 0 ? -0.04 : 0.04);
    ctx.fillRect(0, i * stripe, size, stripe / 2);
  }
  ctx.globalAlpha = 0.25;
  const speck = stripe / 2;
  for (let i = 0; i < 196; i += 1) {
    const x = random() * size;
    const y = random() * size;
    ctx.fillStyle = mixHex(hex, random() > 0.5 ? 0.06 : -0.06);
    wrapped(size, x, y, speck, (cx, cy) => ctx.fillRect(cx, cy, speck, speck));
  }
  ctx.globalAlpha = 1;
}

function withAlpha(hex: string, alpha: number): string {
  const m = /^#([0-9a-f]{6})$/i.exec(hex);
  if (!m) return hex;
  const n = parseInt(m[1]!, 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

const PAINTERS: Readonly<Record<FabricKind, (ctx: TileCtx, hex: string, size: number) => void>> = {
  teddy: paintTeddy,
  waffle: paintWaffle,
  smooth: paintSmooth,
};

// Tiles by kind, colour and size; Map keeps insertion order, so the first key is the oldest.
const tiles = new Map<string, Tile>();

/** The cached tile, painted on first use; null where the page has no canvas. */
export function fabricTile(kind: FabricKind, hex: string, size: number): Tile | null {
  const key = `${kind}|${hex}|${size}`;
  const cached = tiles.get(key);
  if (cached) return cached;
  let tile: Tile;
  try {
    tile = newTile(size);
  } catch {
    return null;
  }
  const ctx = tile.getContext('2d') as TileCtx | null;
  if (!ctx) return null;
  PAINTERS[kind](ctx, hex, size);
  tiles.set(key, tile);
  if (tiles.size > MAX_TILES) tiles.delete(tiles.keys().next().value!);
  return tile;
}

/** How many tiles are cached (tests read it). */
export const cachedFabricTiles = () => tiles.size;

/** A pattern whose one tile spans the fabric's millimetres in design space; none without a tile. */
export function fabricPattern(ctx: Ctx, kind: FabricKind, hex: string, scale: number): CanvasPattern | null {
  const size = fabricTilePx(kind, scale);
  const tile = fabricTile(kind, hex, size);
  const pattern = tile ? ctx.createPattern(tile, 'repeat') : null;
  if (!pattern) return null;
  const s = FABRIC_TILE_MM[kind] / size;
  pattern.setTransform?.(new DOMMatrix([s, 0, 0, s, 0, 0]));
  return pattern;
}

/** Whether the object's stitches cover an area, so it gets a tint or a fabric under them. */
export function hasAreaUnderlay(object: DesignObject): boolean {
  const { params } = object;
  if (params.mode === 'fill' || params.mode === 'applique') return true;
  if (params.mode !== 'satin') return false;
  return (satinStyleCache.get(object.path, params.style) ?? params.style) === 'contour';
}

/** The appliqué's textured fabric, or none for a tinted one and for other modes. */
export function fabricOf(object: DesignObject): { kind: FabricKind; hex: string } | null {
  const { params } = object;
  if (params.mode !== 'applique' || !params.fabric) return null;
  return { kind: params.fabric, hex: params.fabricHex };
}

/** Fills the object's area: a textured fabric opaque, an appliqué tint at 0.55, other areas at 0.14 in their colour. */
export function paintAreaUnderlay(ctx: Ctx, object: DesignObject, color: string, scale: number): void {
  if (!hasAreaUnderlay(object)) return;
  const path = new Path2D(pathText(object.path));
  const fabric = fabricOf(object);
  ctx.save();
  const pattern = fabric && fabricPattern(ctx, fabric.kind, fabric.hex, scale);
  if (pattern) {
    ctx.fillStyle = pattern;
  } else if (object.params.mode === 'applique') {
    ctx.globalAlpha = 0.55;
    ctx.fillStyle = object.params.fabricHex;
  } else {
    ctx.globalAlpha = 0.14;
    ctx.fillStyle = color;
  }
  ctx.fill(path, 'evenodd');
  ctx.restore();
}
