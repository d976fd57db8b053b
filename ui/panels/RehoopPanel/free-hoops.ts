// The free hoops of a re-hooping layout as the panel edits them: which hoop
// sizes an entry may take, a hoop around the selection, turning and resizing
// an entry about its centre, and where the next hand-placed registration
// mark goes.
import { type Bounds, objectBounds } from '../../editor/edits/edit';
import type { Point } from '../../model/path';
import type { DesignObject, Hoop, ManualHoop, Project } from '../../model/project';
import type { HoopSize, PlanOperations } from '../../engine/operations/plan';
import type { HoopCell } from '../../model/multi-hoop';

/** Sizes compare equal within this. */
const SIZE_TOLERANCE_MM = 1e-6;
/** Room left around the selection inside its hoop. */
export const HOOP_MARGIN_MM = 6;

export type { HoopSize };

/** The maker's part of a hoop name: up to the first blank or parenthesis. */
export const brandOf = (name: string): string => /^[^ (]*/.exec(name)![0];

const fitsIn = (size: HoopSize, hoop: Hoop) =>
  size.w <= hoop.widthMm + SIZE_TOLERANCE_MM && size.h <= hoop.heightMm + SIZE_TOLERANCE_MM;
const sizeOfHoop = (hoop: Hoop): HoopSize => ({ w: hoop.widthMm, h: hoop.heightMm });
const byArea = (a: HoopSize, b: HoopSize) => a.w * a.h - b.w * b.h;
const sameSize = (a: HoopSize, b: HoopSize) => Math.abs(a.w - b.w) <= SIZE_TOLERANCE_MM && Math.abs(a.h - b.h) <= SIZE_TOLERANCE_MM;

/** The hoops of the design hoop's maker no larger than it, with the design hoop itself, smallest first. */
export function hoopChoices(hoops: readonly Hoop[], designHoop: Hoop): HoopSize[] {
  const brand = brandOf(designHoop.name);
  const own = hoops.filter((h) => brandOf(h.name) === brand && fitsIn(sizeOfHoop(h), designHoop)).map(sizeOfHoop);
  if (!own.some((s) => sameSize(s, sizeOfHoop(designHoop)))) own.push(sizeOfHoop(designHoop));
  return own.sort(byArea);
}

const centreOf = (b: Bounds): Point => ({ x: (b.minX + b.maxX) / 2, y: (b.minY + b.maxY) / 2 });

/** A free hoop around the bounds: core's choice of size for them with room around, centred on them. */
export function hoopAround(core: Pick<PlanOperations, 'hoopSizeFor'>, bounds: Bounds, choices: readonly HoopSize[]): ManualHoop {
  const size = core.hoopSizeFor(bounds, choices, HOOP_MARGIN_MM);
  const c = centreOf(bounds);
  return { x: c.x - size.w / 2, y: c.y - size.h / 2, w: size.w, h: size.h };
}

/** The entry turned by 90° about its centre. */
export function turned(hoop: ManualHoop): ManualHoop {
  const cx = hoop.x + hoop.w / 2;
  const cy = hoop.y + hoop.h / 2;
  const next = { x: cx - hoop.h / 2, y: cy - hoop.w / 2, w: hoop.h, h: hoop.w };
  return hoop.rot === 90 ? next : { ...next, rot: 90 };
}

/** The entry at a new hoop size about the same centre; a turned entry takes it turned. */
export function resized(hoop: ManualHoop, size: HoopSize): ManualHoop {
  const { w, h } = hoop.rot === 90 ? { w: size.h, h: size.w } : size;
  const cx = hoop.x + hoop.w / 2;
  const cy = hoop.y + hoop.h / 2;
  return { ...hoop, x: cx - w / 2, y: cy - h / 2, w, h };
}

const inside = (p: Point, r: { x: number; y: number; w: number; h: number }) =>
  p.x >= r.x - SIZE_TOLERANCE_MM && p.x <= r.x + r.w + SIZE_TOLERANCE_MM && p.y >= r.y - SIZE_TOLERANCE_MM && p.y <= r.y + r.h + SIZE_TOLERANCE_MM;

/**
 * The sizes an entry may take: the settings' hoops no larger than the design
 * hoop that hold, either way round, the objects centred inside the entry;
 * the entry's own size when it is none of them; smallest first.
 */
export function sizeOptions(hoops: readonly Hoop[], designHoop: Hoop, entry: ManualHoop, objectBoxes: readonly Bounds[]): HoopSize[] {
  const held = objectBoxes.filter((b) => inside(centreOf(b), entry));
  let need: HoopSize = { w: 0, h: 0 };
  if (held.length > 0) {
    const minX = Math.min(...held.map((b) => b.minX));
    const minY = Math.min(...held.map((b) => b.minY));
    need = { w: Math.max(...held.map((b) => b.maxX)) - minX, h: Math.max(...held.map((b) => b.maxY)) - minY };
  }
  const holds = (s: HoopSize) =>
    (need.w <= s.w + SIZE_TOLERANCE_MM && need.h <= s.h + SIZE_TOLERANCE_MM) || (need.h <= s.w + SIZE_TOLERANCE_MM && need.w <= s.h + SIZE_TOLERANCE_MM);
  const options = hoops.filter((h) => fitsIn(sizeOfHoop(h), designHoop)).map(sizeOfHoop).filter(holds);
  const unique = options.filter((s, i) => options.findIndex((o) => sameSize(o, s)) === i);
  const own = entry.rot === 90 ? { w: entry.h, h: entry.w } : { w: entry.w, h: entry.h };
  if (!unique.some((s) => sameSize(s, own))) unique.push(own);
  return unique.sort(byArea);
}

const isStitched = (o: DesignObject) => o.visible && !o.registration && o.params.mode !== 'none';

/** The colour of new marks: the first stitched object's, else the palette's first, else black. */
export function markColourOf(project: Project): string {
  return project.objects.find(isStitched)?.colorId ?? project.palette[0]?.id ?? 'th-black';
}

/** The centres of the design's registration marks. */
export function markCentres(core: Parameters<typeof objectBounds>[0]['core'], project: Project): Point[] {
  return project.objects
    .filter((o) => o.registration)
    .map((o) => objectBounds({ core }, [o]))
    .filter((b): b is Bounds => b !== null)
    .map(centreOf);
}

type Rect = Pick<HoopCell, 'x' | 'y' | 'w' | 'h'>;

function overlapOf(a: Rect, b: Rect): Rect | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const w = Math.min(a.x + a.w, b.x + b.w) - x;
  const h = Math.min(a.y + a.h, b.y + b.h) - y;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

const middle = (r: Rect): Point => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

/** Marks in hoop k that an earlier hoop holds as well. */
export function sharedMarks(cells: readonly Rect[], k: number, marks: readonly Point[]): Point[] {
  return marks.filter((m) => inside(m, cells[k]!) && cells.slice(0, k).some((c) => inside(m, c)));
}

/**
 * Where a mark placed by hand goes, the hoops in stitching order: into the
 * first hoop after the first that shares fewer than two marks with earlier
 * hoops, at the middle of its overlap with the first earlier hoop it
 * overlaps (its own middle without one); with every hoop served, the middle
 * of the design.
 */
export function markPointByHand(cells: readonly Rect[], marks: readonly Point[], designBounds: Bounds | null): Point {
  for (let k = 1; k < cells.length; k++) {
    if (sharedMarks(cells, k, marks).length >= 2) continue;
    const overlap = cells.slice(0, k).map((c) => overlapOf(cells[k]!, c)).find((o) => o !== null);
    return middle(overlap ?? cells[k]!);
  }
  return designBounds ? centreOf(designBounds) : { x: 0, y: 0 };
}
