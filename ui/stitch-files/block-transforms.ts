// Moving, turning and scaling the blocks of a stitch document. A plain
// block's needle positions are carried by core (a scale also resamples them,
// so the frame and the resize dialog give the same stitches); a live block
// has its design object moved and is stitched again from it, except that a
// redwork line only moved keeps its stitches, which a move cannot change.
//
//   const plan = planBlockTransform(engine, doc, ids, { kind: 'rotate', ang, center });
//   if (plan.objects.length === 0) store.edit(plan.apply(doc, []));
import type { Core } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { EditMap } from '../engine/operations/model';
import type { StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';

interface Centre {
  readonly x: number;
  readonly y: number;
}

export type BlockTransform =
  | { readonly kind: 'move'; readonly dx: number; readonly dy: number }
  | {
      readonly kind: 'scale';
      readonly fx: number;
      readonly fy: number;
      readonly center: Centre;
      /**
       * Recognise shapes in plain stitches and stitch them again at the new
       * size, so fills keep their row spacing; a plain block in which nothing
       * is recognised is scaled and resampled.
       */
      readonly keepDensity?: boolean;
    }
  | { readonly kind: 'rotate'; readonly ang: number; readonly center: Centre };

export type TransformEngine = Pick<Core, 'transformStitches' | 'mapForEdit'>;

const isRedworkLine = (object: DesignObject) => object.params.mode === 'running' && object.params.route === 'redwork';

/** Objects stitched in a worker rather than at once: quilts and redwork lines. */
export const isSlowObject = (object: DesignObject) => object.params.mode === 'quilt' || isRedworkLine(object);

/** Whether the transform changes anything: a zero move, factors of 1 or a zero turn do not, nor a factor that is not positive. */
export function transformChanges(t: BlockTransform): boolean {
  if (t.kind === 'move') return Number.isFinite(t.dx) && Number.isFinite(t.dy) && (t.dx !== 0 || t.dy !== 0);
  if (t.kind === 'rotate') return Number.isFinite(t.ang) && t.ang !== 0;
  return t.fx > 0 && t.fy > 0 && (t.fx !== 1 || t.fy !== 1);
}

function editMapOf(t: BlockTransform): EditMap {
  if (t.kind === 'move') return { kind: 'translate', dx: t.dx, dy: t.dy };
  if (t.kind === 'scale') return { kind: 'scale', sx: t.fx, sy: t.fy, pivot: t.center };
  const degrees = (((t.ang * 180) / Math.PI) % 360 + 360) % 360;
  return { kind: 'rotate', degrees, pivot: t.center };
}

export interface BlockTransformPlan {
  /** The live blocks to stitch again, in document order, with their moved objects. */
  readonly ids: readonly string[];
  readonly objects: readonly DesignObject[];
  /** The document with every listed block transformed, the restitched ones taking their stitches. */
  apply(doc: StitchDoc, stitches: readonly StitchCommand[][]): StitchDoc;
}

/** What transforming the listed blocks does; null when it changes nothing. */
export function planBlockTransform(engine: TransformEngine, doc: StitchDoc, ids: readonly string[], t: BlockTransform): BlockTransformPlan | null {
  if (!transformChanges(t)) return null;
  const listed = new Set(ids);
  const chosen = doc.blocks.filter((b) => listed.has(b.id) && (b.source || b.stitches.length > 0));
  if (chosen.length === 0) return null;
  const live = chosen.filter((b) => b.source);
  const moved = live.length === 0 ? [] : engine.mapForEdit(editMapOf(t), live.map((b) => b.source!.object)).objects;
  const movedById = new Map(live.map((b, i) => [b.id, moved[i]!]));
  // A moved redwork line keeps its stitches, carried along: restitching it would only find them again.
  const restitched = live.filter((b) => !(t.kind === 'move' && isRedworkLine(b.source!.object)));
  const at = new Map(restitched.map((b, i) => [b.id, i]));
  const carried = (block: StitchBlock) => engine.transformStitches(block.stitches, t);
  return {
    ids: restitched.map((b) => b.id),
    objects: restitched.map((b) => movedById.get(b.id)!),
    apply: (now, stitches) => {
      let changed = false;
      const blocks = now.blocks.map((block) => {
        if (!listed.has(block.id)) return block;
        const object = movedById.get(block.id);
        const i = at.get(block.id);
        if (object && i !== undefined) {
          // An object that stitches to nothing never replaces its block.
          const sewn = stitches[i] ?? [];
          if (sewn.length === 0) return block;
          changed = true;
          return { ...block, stitches: sewn, source: { ...block.source!, object } };
        }
        if (block.stitches.length === 0) return block;
        changed = true;
        return object ? { ...block, stitches: carried(block), source: { ...block.source!, object } } : { ...block, stitches: carried(block) };
      });
      return changed ? { ...now, blocks } : now;
    },
  };
}
