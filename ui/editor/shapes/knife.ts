// The knife: a drawn line cuts the shape it crosses, and a path object used
// as a blade cuts every shown object it meets. The cutting itself is core's
// (knifePath).
import type { Path, Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { MessageKey } from '../../messages/message-keys';
import type { Bounds } from '../edits/edit';
import { objectBounds } from '../edits/edit';
import type { EditorEnv } from '../store/editor-env';
import { NO_CHANGE, type ShapeResult, isSelected, piecesInPlace } from './shape-result';

function lineBlade(points: readonly Point[]): Path {
  return { subpaths: [{ closed: false, anchors: points.map((p) => ({ p, hIn: null, hOut: null, smooth: false })) }] };
}

function boxOfPoints(points: readonly Point[]): Bounds | null {
  if (points.length === 0) return null;
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
}

const meet = (a: Bounds, b: Bounds) => a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;

/** One object cut by a blade path: updated when it stays one piece, replaced by its numbered pieces when it falls apart. */
function cutBy(env: EditorEnv, object: DesignObject, blade: Path): ShapeResult {
  const cut = env.core.knifePath(object.path, blade);
  if (!cut.changed || cut.pieces.length === 0) return NO_CHANGE;
  if (cut.pieces.length === 1) return { status: 'ok', edits: { update: [{ id: object.id, path: cut.pieces[0]! }], select: [object.id] } };
  const { add, addSlot } = piecesInPlace(env, object, cut.pieces);
  return { status: 'ok', edits: { remove: [object.id], add, addSlot, select: add.map((p) => p.id) } };
}

export function cutWithLine(env: EditorEnv, object: DesignObject, line: readonly Point[]): ShapeResult {
  return cutBy(env, object, lineBlade(line));
}

export interface KnifeOutcome extends ShapeResult {
  /** What the canvas says about the cut, with its parameters. */
  readonly messageKey?: MessageKey;
  readonly params?: Readonly<Record<string, number>>;
}

/**
 * A stroke across the canvas: of the shown unlocked objects it cuts, only
 * one changes, the last selected one, else the last in stitch order.
 */
export function knifeStroke(env: EditorEnv, objects: readonly DesignObject[], selection: readonly string[], line: readonly Point[]): KnifeOutcome {
  const reach = boxOfPoints(line);
  const cuts: { object: DesignObject; result: ShapeResult }[] = [];
  for (const object of objects) {
    const box = object.visible && !object.locked && reach ? objectBounds(env, [object]) : null;
    if (!box || !meet(box, reach!)) continue;
    const result = cutWithLine(env, object, line);
    if (result.status === 'ok') cuts.push({ object, result });
  }
  if (cuts.length === 0) return { ...NO_CHANGE, messageKey: 'knife.needCross' };
  const chosen = isSelected(selection);
  return (cuts.filter((c) => chosen(c.object)).at(-1) ?? cuts.at(-1)!).result;
}

/** Every shown, unlocked object the blade object meets is cut by its path. */
export function knifeByPath(env: EditorEnv, objects: readonly DesignObject[], cutterId: string): KnifeOutcome & { readonly cutCount: number } {
  const cutter = objects.find((o) => o.id === cutterId);
  const reach = cutter && objectBounds(env, [cutter]);
  const update: { id: string; path: Path }[] = [];
  const remove: string[] = [];
  const add: DesignObject[] = [];
  const addSlot: Record<string, string> = {};
  const select: string[] = [];
  for (const object of objects) {
    if (!cutter || !reach || object === cutter || !object.visible || object.locked || object.registration) continue;
    const box = objectBounds(env, [object]);
    if (!box || !meet(box, reach)) continue;
    const { edits } = cutBy(env, object, cutter.path);
    if (!edits) continue;
    update.push(...(edits.update ?? []));
    remove.push(...(edits.remove ?? []));
    add.push(...(edits.add ?? []));
    Object.assign(addSlot, edits.addSlot);
    select.push(...(edits.select ?? []));
  }
  const cutCount = update.length + remove.length;
  if (cutCount === 0) return { ...NO_CHANGE, cutCount, messageKey: 'editor.knifePath.noCut' };
  return {
    status: 'ok',
    cutCount,
    edits: { update, remove, add, addSlot, select },
    ...(cutCount === 1 ? { messageKey: 'editor.knifePath.doneOne' } : { messageKey: 'editor.knifePath.doneMany', params: { n: cutCount } }),
  };
}
