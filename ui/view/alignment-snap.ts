// What the select tool's drags snap to: the objects that stay put (each a
// spacing unit by its group or, for a gradient's second part, by its first
// part), and the hoop. Core builds the target lines and spacing runs once a
// drag and snaps every frame; this file only says which objects take part.
import type { Core } from '../engine/core';
import type { ImageSnap, MoveSnap, ScaleHandle, ScaleSnap, SnapAspect, SnapItem, SnapTargets } from '../engine/operations/snapping';
import type { Box, Point } from '../model/path';
import type { DesignObject, Project } from '../model/project';

/** Snapping reaches this many screen pixels, whatever the zoom. */
export const SNAP_TOLERANCE_PX = 6;

/** The spacing unit an object counts in: its group, else itself (a gradient's second part as its first). */
export function spacingKey(core: Core, object: DesignObject): string {
  if (object.groupId) return `g:${object.groupId}`;
  if (object.genId && core.isGradientPartner(object)) return `o:${object.genId}`;
  return `o:${object.id}`;
}

const validBox = (b: Box | undefined): b is Box =>
  !!b && [b.minX, b.minY, b.maxX, b.maxY].every(Number.isFinite) && b.minX <= b.maxX && b.minY <= b.maxY;

/**
 * The visible objects that do not move, with their boxes and spacing units;
 * registration marks and the basting frame keep no spacing, and neither does
 * anything in a unit that moves.
 */
export function snapItems(core: Core, project: Project, boxes: ReadonlyMap<string, Box>, moving: ReadonlySet<string>): SnapItem[] {
  const movingUnits = new Set(project.objects.filter((o) => moving.has(o.id)).map((o) => spacingKey(core, o)));
  const items: SnapItem[] = [];
  for (const object of project.objects) {
    const box = boxes.get(object.id);
    if (!object.visible || moving.has(object.id) || !validBox(box)) continue;
    const key = spacingKey(core, object);
    const spaced = !object.registration && !object.bastingFrame && !movingUnits.has(key);
    items.push({ box, unit: spaced ? key : null });
  }
  return items;
}

/** The targets of a drag of `moving` (none: every object stays, as for an Alt copy). */
export function alignmentTargets(core: Core, project: Project, boxes: ReadonlyMap<string, Box>, moving: readonly string[]): SnapTargets {
  return core.snapTargets(snapItems(core, project, boxes, new Set(moving)), project.hoop);
}

/** What a snapping drag reads of the tool's context. */
export interface SnapSource {
  readonly core: Core;
  readonly editor: { getState(): { readonly project: Project } };
  boxes(): ReadonlyMap<string, Box>;
  mmPerPixel(): number;
}

export enum MoveKind {
  /** The selection itself moves: it snaps to what stays. */
  Move,
  /** An Alt copy: locked to a direction, and may align with the originals too. */
  Copy,
}

/**
 * The snapping of one drag of the selection: the targets are made on the
 * first frame that needs them and kept until the drag ends.
 */
export class AlignmentSnapper {
  private targets: SnapTargets | null = null;
  private copyTargets: SnapTargets | null = null;

  constructor(
    private readonly source: SnapSource,
    private readonly moving: readonly string[],
  ) {}

  private tolerance() {
    return SNAP_TOLERANCE_PX * this.source.mmPerPixel();
  }

  private targetsFor(kind: MoveKind): SnapTargets {
    const { core } = this.source;
    const { project } = this.source.editor.getState();
    if (kind === MoveKind.Copy) return (this.copyTargets ??= alignmentTargets(core, project, this.source.boxes(), []));
    return (this.targets ??= alignmentTargets(core, project, this.source.boxes(), this.moving));
  }

  move(bounds: Box, delta: Point, kind: MoveKind): MoveSnap {
    const targets = this.targetsFor(kind);
    const { core } = this.source;
    return kind === MoveKind.Copy
      ? core.snapCopyMove(bounds, delta, targets, this.tolerance())
      : core.snapMove(bounds, delta, targets, this.tolerance());
  }

  scale(bounds: Box, handle: ScaleHandle, sx: number, sy: number, aspect: SnapAspect): ScaleSnap {
    return this.source.core.snapScale(bounds, handle, sx, sy, this.targetsFor(MoveKind.Move), this.tolerance(), aspect);
  }
}

/** The background image's box moved to (x, y), snapped to the hoop's edges and centre lines. */
export function snapImageToHoop(source: SnapSource, box: { x: number; y: number; w: number; h: number }): ImageSnap {
  const { hoop } = source.editor.getState().project;
  return source.core.snapImageMove(box.x, box.y, box.w, box.h, hoop.widthMm, hoop.heightMm, SNAP_TOLERANCE_PX * source.mmPerPixel());
}
