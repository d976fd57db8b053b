// What the shape panel of a stitch document shows: nothing without live
// blocks, the hint without a selected one, else the parameter sections of
// the selected live blocks' objects, with the state of the last restitch.
import type { StitchBlock, StitchDoc } from '../../engine/operations/files';
import type { LiveEdit } from '../../stitch-files/live-blocks';
import type { Diagnostic } from '../../model/plan';
import type { DesignObject } from '../../model/project';
import type { StitchMode, StitchParams } from '../../model/stitch-params';

/** The modes a live block may take in the panel: those its object stitches without a design around it. */
export const LIVE_MODES: readonly StitchMode[] = ['fill', 'satin', 'running', 'quilt'];

export type ShapeWork =
  | { readonly kind: 'idle' }
  | { readonly kind: 'busy' }
  | { readonly kind: 'stale' }
  /** The failure with where it happened, when the engine said. */
  | { readonly kind: 'failed'; readonly message: string; readonly diagnostic: Diagnostic | null };

export type ShapePanelView =
  | { readonly kind: 'hint'; readonly work: ShapeWork }
  /** The selected live blocks' objects, each under its block's id so that an edit names the block. */
  | { readonly kind: 'sections'; readonly objects: readonly DesignObject[]; readonly work: ShapeWork };

const isLive = (block: StitchBlock) => block.source !== undefined;

export function shapeWork(busy: boolean, error: string | null, diagnostic: Diagnostic | null): ShapeWork {
  if (busy) return { kind: 'busy' };
  if (error === 'stale') return { kind: 'stale' };
  if (error !== null) return { kind: 'failed', message: error, diagnostic };
  return { kind: 'idle' };
}

/** Null while the document has no live block: the panel is not shown at all. */
export function shapePanelView(doc: StitchDoc, selected: readonly string[], work: ShapeWork): ShapePanelView | null {
  if (!doc.blocks.some(isLive)) return null;
  const chosen = new Set(selected);
  const objects = doc.blocks.filter((b) => isLive(b) && chosen.has(b.id)).map((b) => ({ ...b.source!.object, id: b.id }));
  return objects.length === 0 ? { kind: 'hint', work } : { kind: 'sections', objects, work };
}

/** The sections' new params per object, as edits of the blocks they stand for; unchanged ones are left out. */
export function liveEditsOf(objects: readonly DesignObject[], list: readonly { id: string; params: StitchParams }[]): LiveEdit[] {
  const before = new Map(objects.map((o) => [o.id, o.params]));
  return list.filter((item) => before.has(item.id) && before.get(item.id) !== item.params).map((item) => ({ id: item.id, patch: { params: item.params } }));
}
