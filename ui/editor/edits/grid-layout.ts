// Where a grid duplicate puts its copies, asked both by the grid dialog
// while it is open and by the duplicate itself, so the dialog shows the
// layout the duplicate will make. The grid is laid out by core over the
// stitched extent of the objects.
import type { Box, GridLayout } from '../../engine/operations/arrangement';
import type { DesignObject } from '../../model/project';
import { type Edit, boundsOf, selectedUnlocked } from './edit';

export interface GridRequest {
  readonly count: number;
  readonly spacingMm: number;
}

// The stitched extent of an object, computed once per record: in-the-hoop
// objects with their whole step sequence. An object with no stitches (or
// one that cannot be stitched) counts by its path.
const stitchedBoxes = new WeakMap<DesignObject, Box | null>();

function stitchedBox(e: Edit, object: DesignObject): Box | null {
  if (!stitchedBoxes.has(object)) {
    let box: Box | null = null;
    try {
      const plan = e.env.core.compileProjectPlan({ ...e.state.project, objects: [object] });
      const points = plan.stitches.filter((c) => c.cmd === 'stitch');
      if (points.length > 0) {
        const xs = points.map((p) => p.x);
        const ys = points.map((p) => p.y);
        box = { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
      }
    } catch {
      box = null;
    }
    stitchedBoxes.set(object, box);
  }
  return stitchedBoxes.get(object) ?? boundsOf(e, [object]);
}

function unionOf(boxes: readonly (Box | null)[]): Box | null {
  const present = boxes.filter((b): b is Box => b !== null);
  if (present.length === 0) return null;
  return {
    minX: Math.min(...present.map((b) => b.minX)),
    minY: Math.min(...present.map((b) => b.minY)),
    maxX: Math.max(...present.map((b) => b.maxX)),
    maxY: Math.max(...present.map((b) => b.maxY)),
  };
}

/** The grid of `objects` in the design's hoop; null when not one piece fits. */
export function gridLayoutOf(e: Edit, objects: readonly DesignObject[], request: GridRequest): GridLayout | null {
  const bounds = unionOf(objects.map((o) => stitchedBox(e, o)));
  return bounds && e.env.core.gridDuplicateLayout(bounds, request, e.state.project.hoop);
}

/** What the grid dialog shows: the pieces a grid duplicate would copy, and their layout. */
export function selectionGrid(e: Edit, request: GridRequest): { readonly items: number; readonly layout: GridLayout | null } {
  const items = selectedUnlocked(e);
  return { items: items.length, layout: items.length > 0 ? gridLayoutOf(e, items, request) : null };
}
