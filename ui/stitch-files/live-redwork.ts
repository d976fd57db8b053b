// Merging the live running lines of a stitch document into redwork lines:
// the merge is the design editor's, on the blocks' objects; the stitches of
// each new redwork line come from the redwork worker, so they arrive later
// and are applied only to a document whose worked-on blocks did not change.
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import { type RedworkOptions, mergeIntoRedwork } from '../editor/edits/redwork';
import type { StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';

export type BakeObjects = (objects: readonly DesignObject[], signal: AbortSignal | undefined, ids: readonly string[]) => Promise<StitchCommand[][]>;

export interface LiveRedworkPlan {
  readonly ids: readonly string[];
  /** The merged objects, by the id of the block that takes each. */
  readonly merged: ReadonlyMap<string, DesignObject>;
  readonly removed: ReadonlySet<string>;
}

// A block's object as the merge sees it: named by the block, in the block's colour, hidden with it.
function objectOf(block: StitchBlock): DesignObject {
  return { ...block.source!.object, id: block.id, colorId: block.color.id, visible: !block.hidden };
}

/** What merging the listed blocks would do; null unless every one is live and the merge applies. */
export function planLiveRedwork(doc: StitchDoc, ids: readonly string[], options: RedworkOptions): LiveRedworkPlan | null {
  const chosen = new Set(ids);
  const listed = doc.blocks.filter((b) => chosen.has(b.id));
  if (listed.length !== chosen.size || listed.some((b) => !b.source)) return null;
  const merge = mergeIntoRedwork(listed.map(objectOf), ids, options);
  if (!merge) return null;
  const byId = new Map(merge.objects.map((o) => [o.id, o]));
  return { ids, merged: new Map(merge.merged.map((id) => [id, byId.get(id)!])), removed: merge.removed };
}

/** The document with the merged blocks restitched and the others of their colours gone. */
export function applyLiveRedwork(doc: StitchDoc, plan: LiveRedworkPlan, stitches: readonly StitchCommand[][]): StitchDoc {
  const order = [...plan.merged.keys()];
  const blocks = doc.blocks.flatMap((block) => {
    if (plan.removed.has(block.id)) return [];
    const object = plan.merged.get(block.id);
    if (!object) return [block];
    const baked = stitches[order.indexOf(block.id)] ?? [];
    return [{ ...block, name: object.name, source: { object }, ...(baked.length > 0 ? { stitches: baked } : {}) }];
  });
  return { ...doc, blocks };
}
