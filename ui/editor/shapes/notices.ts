// What the object list and the context menu say after a shape operation:
// the message key of each outcome, with its parameters.
import type { BooleanOp } from '../../engine/operations/geometry';
import type { MessageKey } from '../../messages/message-keys';
import type { ShapeResult } from './shape-result';

export interface ShapeNotice {
  readonly key: MessageKey;
  readonly params?: Readonly<Record<string, number>>;
  /** Parameters that are message keys themselves: their texts go in. */
  readonly keyParams?: Readonly<Record<string, MessageKey>>;
}

const OPERATION_NAMES: Readonly<Record<BooleanOp, MessageKey>> = {
  union: 'objlist.op.union',
  intersect: 'objlist.op.intersect',
  difference: 'objlist.op.difference',
  exclude: 'objlist.op.exclude',
};

export function booleanNotice(result: ShapeResult, op: BooleanOp): ShapeNotice {
  switch (result.status) {
    case 'ok':
      return { key: 'objlist.boolDone', keyParams: { op: OPERATION_NAMES[op] } };
    case 'openPath':
      return { key: 'objlist.unionOpen' };
    case 'empty':
      return { key: 'objlist.boolEmpty' };
    default:
      return { key: 'objlist.needTwo' };
  }
}

/** Null when the knock-out changed nothing: the list says nothing then. */
export function knockOutNotice(result: ShapeResult): ShapeNotice | null {
  if (result.status === 'needTwo') return { key: 'objlist.needTwo' };
  if (result.status !== 'ok') return null;
  const edits = result.edits!;
  return { key: 'objlist.knockoutDone', params: { n: (edits.update?.length ?? 0) + (edits.remove?.length ?? 0) } };
}

export function smoothNotice(result: ShapeResult): ShapeNotice {
  return { key: 'ctx.smoothDone', params: { n: result.updated ?? 0 } };
}

export function removeHolesNotice(result: ShapeResult): ShapeNotice {
  return result.status === 'ok' ? { key: 'ctx.removeHolesDone', params: { n: result.removed! } } : { key: 'ctx.removeHolesNone' };
}

export function splitPartsNotice(result: ShapeResult): ShapeNotice {
  return result.status === 'ok' ? { key: 'ctx.splitPartsDone', params: { n: result.pieces! } } : { key: 'ctx.splitPartsNone' };
}
