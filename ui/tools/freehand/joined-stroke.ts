// A freehand stroke drawn into one region of a joined symmetry. Core keeps
// the stroke inside the region, runs it straight along the mirror lines and
// closes a running stroke that starts and ends outside the region along the
// region's edge (a satin line stays a line). The draft is the object the
// release would add.
import type { Path, Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import { SymmetryError } from '../../engine/operations/files';
import { type JoinedRegion, REGION_SNAP_PX, joinedDraftObject } from '../drawing';
import type { ToolContext } from '../tool-context';

/** The stroke's shape in the region; null for a stroke too small, or a region the axis no longer has. */
export function regionStrokeShape(context: ToolContext, region: JoinedRegion, points: readonly Point[], keepOpen: boolean): Path | null {
  const view = context.view.getState();
  try {
    // A list of its own: the facade keeps answers by the identity of their arguments.
    return context.core.strokeToRegionShape(points.slice(), region.axis, region.sector, {
      smoothing: context.settings.freehandSmoothing() / 10,
      autoClose: view.freehandClose && !keepOpen,
      snapMm: REGION_SNAP_PX * context.mmPerPixel(),
      closeOpenEnds: view.freehandStitch === 'running',
    });
  } catch (error) {
    if (error instanceof SymmetryError) return null;
    throw error;
  }
}

/** The object the stroke would become. */
export function joinedDraft(context: ToolContext, path: Path): DesignObject {
  const view = context.view.getState();
  return joinedDraftObject(context, {
    kind: 'freehand',
    path,
    drawColor: view.freehandColorId,
    stitch: view.freehandStitch,
    widthMm: view.freehandSatinWidthMm,
  });
}

/** The shape as the live stroke's points: its first subpath flattened. */
export function shapePoints(context: ToolContext, path: Path): { readonly points: readonly Point[]; readonly closed: boolean } {
  const line = context.core.flattenPath(path, 0.1)[0];
  return line ? { points: line.points, closed: line.closed } : { points: [], closed: false };
}
