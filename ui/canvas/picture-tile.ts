/**
 * The finished stitch picture of a tab, kept as a tile larger than the view
 * so that panning only moves it: drawing the picture again means a
 * renderer pass and a composite per appliqué fabric, which is far too slow
 * for every frame of a pan or a zoom. A new tile is drawn at once when the
 * size or the picture changes; after a zoom, or a pan near its edge, the old
 * one is shown scaled and moved until the view rests (`REDRAW_AFTER_MS`).
 *
 *   const tile = pictureTile(view, 0.6);               // where to draw it
 *   if (!covers(held, view)) later(() => (held = { ...tile, canvas: draw(tile) }));
 *   const { x, y, k } = tilePlacement(held, view);     // drawImage at x, y, k times its size
 */
import type { Viewport } from '../editor/view-store';

/** Of each side of the view, how much more the tile holds on every side. */
export const TILE_MARGIN = 0.6;
/** Of the margin, how far a pan may go before the tile is drawn again. */
const REDRAW_REACH = 0.9;
const MAX_TILE_PX = 4096;
/** How long the view rests before a tile that no longer covers it is drawn again. */
export const REDRAW_AFTER_MS = 140;

export interface TileView {
  readonly viewport: Viewport;
  readonly width: number;
  readonly height: number;
  readonly ratio: number;
}

export interface TilePlan {
  /** The view the picture is drawn at: the visible one grown by the margins. */
  readonly render: TileView;
  readonly marginX: number;
  readonly marginY: number;
  /** The pan the tile was made for. */
  readonly tx: number;
  readonly ty: number;
}

/** The tile around a view, its margins shrunk so no side passes 4096 device pixels. */
export function pictureTile(view: TileView, margin = TILE_MARGIN): TilePlan {
  // Whole pixels, so the first composite lands on the pixel grid the tile was drawn on.
  const fit = (side: number) => Math.max(0, Math.floor(Math.min(side * margin, (MAX_TILE_PX / view.ratio - side) / 2)));
  const marginX = fit(view.width);
  const marginY = fit(view.height);
  const { scale, tx, ty } = view.viewport;
  return {
    render: {
      viewport: { ...view.viewport, scale, tx: tx + marginX, ty: ty + marginY },
      width: view.width + 2 * marginX,
      height: view.height + 2 * marginY,
      ratio: view.ratio,
    },
    marginX,
    marginY,
    tx,
    ty,
  };
}

/** The part of a view's key that forces a new tile at once: its size. */
export const tileKey = (view: TileView) => `${view.width}|${view.height}|${view.ratio}`;

/** Whether a tile made for `tile` still shows all of `view` sharp, without drawing again. */
export function covers(tile: TilePlan, view: TileView): boolean {
  if (tile.render.viewport.scale !== view.viewport.scale) return false;
  const dx = Math.abs(view.viewport.tx - tile.tx);
  const dy = Math.abs(view.viewport.ty - tile.ty);
  // A tile without margins (the view alone at the size limit) covers only its own pan.
  return dx <= REDRAW_REACH * tile.marginX && dy <= REDRAW_REACH * tile.marginY;
}

/** Where the tile's first device pixel lands on the view's canvas, and how much larger it is drawn there. */
export function tilePlacement(tile: TilePlan, view: TileView): { x: number; y: number; k: number } {
  const k = view.viewport.scale / tile.render.viewport.scale;
  return {
    x: (view.viewport.tx - tile.render.viewport.tx * k) * view.ratio,
    y: (view.viewport.ty - tile.render.viewport.ty * k) * view.ratio,
    k,
  };
}
