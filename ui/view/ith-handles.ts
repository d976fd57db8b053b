// The names of an in-the-hoop object's handles on the canvas: the press
// carries the object, which opening or attachment, and which of its points.
export type IthHandle =
  | { readonly kind: 'opening'; readonly index: number; readonly edge: 'start' | 'end' | 'center' }
  | { readonly kind: 'part'; readonly index: number };

export const ITH_HANDLE = 'ith:';

export function ithHandle(objectId: string, handle: IthHandle): string {
  const tail = handle.kind === 'opening' ? `opening:${handle.index}:${handle.edge}` : `part:${handle.index}`;
  return `${ITH_HANDLE}${tail}@${objectId}`;
}

/** The object and handle a handle name stands for, or null for any other name. */
export function parseIthHandle(name: string | null | undefined): { readonly objectId: string; readonly handle: IthHandle } | null {
  if (!name?.startsWith(ITH_HANDLE)) return null;
  const at = name.indexOf('@');
  if (at < 0) return null;
  const [kind, index, edge] = name.slice(ITH_HANDLE.length, at).split(':');
  const i = Number(index);
  if (!Number.isInteger(i) || i < 0) return null;
  const objectId = name.slice(at + 1);
  if (kind === 'part') return { objectId, handle: { kind, index: i } };
  if (kind === 'opening' && (edge === 'start' || edge === 'end' || edge === 'center')) return { objectId, handle: { kind, index: i, edge } };
  return null;
}
