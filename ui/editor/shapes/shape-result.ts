// What the shape operations answer: a status and, when they change
// something, the edit list that applyObjectEdits makes one commit of.
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { ObjectEdits } from '../edits/objects';
import type { EditorEnv } from '../store/editor-env';

export type ShapeStatus = 'ok' | 'needTwo' | 'openPath' | 'empty' | 'noChange';

export interface ShapeResult {
  readonly status: ShapeStatus;
  readonly edits?: ObjectEdits;
  /** Subpaths dropped by removing holes. */
  readonly removed?: number;
  /** Parts made by splitting areas. */
  readonly pieces?: number;
  /** Objects changed by smoothing. */
  readonly updated?: number;
}

export const NO_CHANGE: ShapeResult = { status: 'noChange' };

/** A new object made from `object` with another path. */
export function pieceOf(env: EditorEnv, object: DesignObject, path: Path, name = object.name): DesignObject {
  return {
    id: env.newId(),
    name,
    path,
    colorId: object.colorId,
    params: structuredClone(object.params),
    visible: true,
    locked: false,
    ...(object.groupId ? { groupId: object.groupId } : {}),
  };
}

/** The object's name, a space and the piece's number from 1. */
export const numbered = (object: DesignObject, i: number) => `${object.name} ${i + 1}`;

/** Pieces of one object, numbered, each taking the object's place. */
export function piecesInPlace(env: EditorEnv, object: DesignObject, paths: readonly Path[]) {
  const add = paths.map((path, i) => pieceOf(env, object, path, numbered(object, i)));
  const addSlot = Object.fromEntries(add.map((piece) => [piece.id, object.id]));
  return { add, addSlot };
}

export const isSelected = (ids: readonly string[]) => {
  const chosen = new Set(ids);
  return (object: DesignObject) => chosen.has(object.id);
};
