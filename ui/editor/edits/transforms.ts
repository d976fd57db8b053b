// Moving, aligning, spacing, mirroring, turning and scaling the selection.
// Each acts on the selected unlocked objects and carries what rides on
// their geometry (mapObjects); where no object qualifies, or the edit would
// not move anything, the state stays as it was.
import type { AlignEdge, Box } from '../../engine/operations/arrangement';
import type { EditMap } from '../../engine/operations/model';
import type { Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { type Edit, boundsOf, commit, isGlyph, selectedUnlocked } from './edit';
import { FULL_UPKEEP, NO_UPKEEP, type Upkeep, mapObjects } from './map-selection';

// Closer than this to the hoop centre is centred already.
const CENTRED = 0.000001;
// A factor this close to ±1 leaves a stitch-font letter its size.
const GLYPH_SIZE = 1e-7;

const withoutMarks = (objects: readonly DesignObject[]) => objects.filter((o) => !o.registration);

function committed(e: Edit, next: Project | null): EditorChange {
  return next ? commit(e, next) : null;
}

function centreOf(box: Box): Point {
  return { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 };
}

export function translateSelection(e: Edit, dx: number, dy: number): EditorChange {
  const targets = selectedUnlocked(e);
  const box = boundsOf(e, targets);
  if (!box || !Number.isFinite(dx) || !Number.isFinite(dy)) return null;
  const { project } = e.state;
  const ids = new Set(targets.map((o) => o.id));
  const others = boundsOf(e, project.objects.filter((o) => !ids.has(o.id)));
  const move = e.env.core.clampTranslation(box, others ? [others] : [], project.manualHoops ?? [], project.hoop, { x: dx, y: dy });
  if (move.x === 0 && move.y === 0) return null;
  return committed(e, mapObjects(e, project, targets, { kind: 'translate', dx: move.x, dy: move.y }, FULL_UPKEEP));
}

// A move to the hoop centre carries radial patterns and guides, nothing else.
const CENTRE_UPKEEP: Upkeep = { texts: false, shapes: false, paths: 'radial', guides: true };

export function centerSelection(e: Edit): EditorChange {
  const targets = selectedUnlocked(e);
  const box = boundsOf(e, targets);
  if (!box) return null;
  const centre = centreOf(box);
  if (Math.abs(centre.x) <= CENTRED && Math.abs(centre.y) <= CENTRED) return null;
  return committed(e, mapObjects(e, e.state.project, targets, { kind: 'translate', dx: -centre.x, dy: -centre.y }, CENTRE_UPKEEP));
}

/** The selected unlocked objects by unit: those of one group together, every other one alone. */
function unitsOf(objects: readonly DesignObject[]): DesignObject[][] {
  const groups = new Map<string, DesignObject[]>();
  const units: DesignObject[][] = [];
  for (const object of objects) {
    if (!object.groupId) {
      units.push([object]);
      continue;
    }
    let unit = groups.get(object.groupId);
    if (!unit) groups.set(object.groupId, (unit = []));
    if (unit.length === 0) units.push(unit);
    unit.push(object);
  }
  return units;
}

const GUIDES_FOLLOW: Upkeep = { ...NO_UPKEEP, guides: true };

// Each unit moved by its own offset; guides that move themselves do not follow their fills.
function moveUnits(e: Edit, units: readonly DesignObject[][], moves: readonly Point[]): EditorChange {
  const moving = new Set(units.flat().map((o) => o.id));
  let project: Project = e.state.project;
  units.forEach((unit, i) => {
    const { x, y } = moves[i]!;
    if (x === 0 && y === 0) return;
    project = mapObjects(e, project, unit, { kind: 'translate', dx: x, dy: y }, GUIDES_FOLLOW, moving) ?? project;
  });
  return project === e.state.project ? null : commit(e, project);
}

function unitBoxes(e: Edit, units: readonly DesignObject[][]): Box[] | null {
  const boxes = units.map((unit) => boundsOf(e, unit));
  return boxes.every((b) => b !== null) ? (boxes as Box[]) : null;
}

export function alignSelection(e: Edit, edge: AlignEdge): EditorChange {
  const units = unitsOf(selectedUnlocked(e));
  const boxes = unitBoxes(e, units);
  if (units.length < 2 || !boxes) return null;
  return moveUnits(e, units, e.env.core.alignOffsets(boxes, edge));
}

export function distributeSelection(e: Edit, axis: 'h' | 'v', spacing: 'center' | 'gaps' = 'center'): EditorChange {
  const units = unitsOf(selectedUnlocked(e));
  const boxes = unitBoxes(e, units);
  if (units.length < 3 || !boxes) return null;
  return moveUnits(e, units, e.env.core.distributeOffsets(boxes, axis, spacing));
}

export function mirrorSelection(e: Edit, direction: 'horizontal' | 'vertical'): EditorChange {
  const targets = withoutMarks(selectedUnlocked(e));
  const box = boundsOf(e, targets);
  if (!box) return null;
  return committed(e, mapObjects(e, e.state.project, targets, { kind: 'mirror', axis: direction, pivot: centreOf(box) }, FULL_UPKEEP));
}

export function rotateSelection(e: Edit, degrees: number, pivot: Point): EditorChange {
  const turn = ((degrees % 360) + 360) % 360;
  if (!Number.isFinite(turn) || turn === 0) return null;
  const map: EditMap = { kind: 'rotate', degrees: turn, pivot };
  return committed(e, mapObjects(e, e.state.project, withoutMarks(selectedUnlocked(e)), map, FULL_UPKEEP));
}

const resizes = (factor: number) => Math.abs(Math.abs(factor) - 1) > GLYPH_SIZE;

export function scaleSelection(e: Edit, sx: number, sy: number, pivot: Point): EditorChange {
  const targets = withoutMarks(selectedUnlocked(e));
  if (!Number.isFinite(sx) || !Number.isFinite(sy) || (sx === 1 && sy === 1)) return null;
  // Stitch-font letters may only be mirrored: their stitches are the font's.
  if ((resizes(sx) || resizes(sy)) && targets.some(isGlyph)) return null;
  return committed(e, mapObjects(e, e.state.project, targets, { kind: 'scale', sx, sy, pivot }, FULL_UPKEEP));
}

export function scaleAll(e: Edit, factor: number): EditorChange {
  const { objects } = e.state.project;
  if (!(factor > 0) || factor === 1 || !Number.isFinite(factor) || objects.some(isGlyph)) return null;
  const box = boundsOf(e, objects);
  if (!box) return null;
  const map: EditMap = { kind: 'scale', sx: factor, sy: factor, pivot: centreOf(box) };
  return committed(e, mapObjects(e, e.state.project, objects, map, NO_UPKEEP));
}
