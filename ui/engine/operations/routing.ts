// The skeleton, centre-line, travel-routing and order-search operations of
// core, as the interface calls them.

import type { OperationTable } from './bridge';

export interface RoutingPoint {
  readonly x: number;
  readonly y: number;
}
export type RoutingPolyline = readonly RoutingPoint[];
/** [trims, distance]: fewer trims first, then less distance. */
export type RoutingCost = readonly [number, number];
export type TrimMark = 'trim' | 'jump';

export interface SkeletonBranch {
  readonly points: RoutingPolyline;
  /** Full local width in mm per point, at least 0.3. */
  readonly widths: readonly number[];
  readonly closed: boolean;
}

export interface CenterlineRoute {
  readonly points: RoutingPolyline;
  readonly closed: boolean;
}

export interface OrderRun {
  readonly points: RoutingPolyline;
  readonly reverse?: boolean;
  readonly seams?: readonly number[];
  readonly forceTrimBefore?: boolean;
  readonly trimBefore?: boolean;
  readonly trimAfter?: TrimMark;
}

export interface RunOrderOptions {
  readonly startNear?: RoutingPoint | null;
  readonly endNear?: RoutingPoint | null;
  readonly trimMm?: number;
  readonly previousTrimAfter?: TrimMark;
}

/** An item to order: where its stitching starts and ends, and its trim marks. */
export interface OrderItem {
  readonly start: RoutingPoint;
  readonly end: RoutingPoint;
  readonly forceTrimBefore?: boolean;
  readonly trimBefore?: boolean;
  readonly trimAfter?: TrimMark;
}

export type TravelRouterKind = 'inside' | 'visibility' | 'skeleton' | 'inner' | 'cover' | 'safe';

export interface RoutingOperations {
  rasterSkeleton(
    rings: readonly RoutingPolyline[],
    options?: { readonly pxPerMm?: number; readonly pruneMinMm?: number },
  ): SkeletonBranch[];
  centerlineRoutes(path: unknown): CenterlineRoute[];
  /** costs[from + 1][to + 1]; row and column 0 stand for the start and the end. */
  searchRunOrder(costs: readonly (readonly RoutingCost[])[], lockFirst?: boolean): number[];
  /**
   * The order searchRunOrder gives for the table of travelCost between the
   * items, the table built in core: at most 2,000 items.
   */
  searchItemOrder(
    items: readonly OrderItem[],
    options?: RunOrderOptions & { readonly lockFirst?: boolean },
  ): number[];
  orderRunsAndSeams(runs: readonly OrderRun[], options: RunOrderOptions): RoutingPoint[][];
  travelCost(
    from: RoutingPoint,
    to: RoutingPoint,
    options: RunOrderOptions,
    previous?: Omit<OrderRun, 'points'> | null,
    next?: Omit<OrderRun, 'points'> | null,
  ): RoutingCost;
  /** The travel path from a to b, or null when the router finds none. */
  travelRoute(
    kind: TravelRouterKind,
    rings: readonly RoutingPolyline[],
    from: RoutingPoint,
    to: RoutingPoint,
    coverPolygons?: readonly (readonly RoutingPolyline[])[] | null,
  ): RoutingPoint[] | null;
  shapeWidth(rings: readonly RoutingPolyline[]): number | null;
  chainPolylines(lines: readonly RoutingPolyline[], tolerance?: number): RoutingPoint[][];
  connectRunsInside(
    runs: readonly RoutingPolyline[],
    rings: readonly RoutingPolyline[],
    step: number,
    maxTravel: number,
    keepOrder?: boolean,
  ): RoutingPoint[][];
  safeTravelKeep(
    ringSets: readonly (readonly RoutingPolyline[])[],
    runs: readonly RoutingPolyline[],
    step?: number,
  ): RoutingPoint[][];
  joinUnderlayToCover(
    underlay: readonly RoutingPolyline[],
    cover: readonly RoutingPolyline[],
    rings: readonly RoutingPolyline[],
    step?: number,
  ): RoutingPoint[][];
  splitIntoIslands(path: unknown): unknown[];
  /** The indexes of the islands that have runs, in stitch order. */
  orderIslandsByEnds(
    islands: readonly { readonly path: unknown; readonly runs: readonly RoutingPolyline[] }[],
    options?: RunOrderOptions & { readonly lockFirst?: boolean },
  ): number[];
}

export type RoutingOperationName = keyof RoutingOperations;

/**
 * A square table of [trims, distance] pairs as one Float64Array of pairs:
 * a 2,000-item order is four million pairs, which as JSON take seconds to
 * read. Anything else crosses as it is, for core to refuse with its own
 * message.
 */
function packedCosts(costs: readonly (readonly RoutingCost[])[]): unknown {
  const size = costs.length;
  const cells = new Float64Array(2 * size * size);
  for (let from = 0; from < size; from++) {
    const row = costs[from];
    if (!Array.isArray(row) || row.length !== size) return costs;
    for (let to = 0; to < size; to++) {
      const cell: unknown = row[to];
      if (!Array.isArray(cell) || cell.length !== 2) return costs;
      const [trims, distance] = cell as unknown[];
      if (!Number.isFinite(trims) || !Number.isFinite(distance)) return costs;
      cells[2 * (from * size + to)] = trims as number;
      cells[2 * (from * size + to) + 1] = distance as number;
    }
  }
  return { size, cells };
}

export const ROUTING_OPERATIONS: OperationTable<RoutingOperations> = {
  rasterSkeleton: {},
  centerlineRoutes: {},
  searchRunOrder: { request: (costs, lockFirst) => [packedCosts(costs), lockFirst ?? null] },
  searchItemOrder: {},
  orderRunsAndSeams: {},
  travelCost: {},
  travelRoute: {},
  shapeWidth: {},
  chainPolylines: {},
  connectRunsInside: {},
  safeTravelKeep: {},
  joinUnderlayToCover: {},
  splitIntoIslands: {},
  orderIslandsByEnds: {},
};
