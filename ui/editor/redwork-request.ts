// The one open request of the redwork dialog: what the selection was when
// the context menu or the Edit menu asked for redwork. The dialog refuses to
// apply when the design or stitch document it was made for is no longer the
// one in front.
//
//   redwork.getState().open({ target: 'project', document: project, ids, objects, palette });
import { createStore } from 'zustand/vanilla';
import type { StitchDoc } from '../engine/operations/files';
import type { PaletteEntry } from '../model/palette';
import type { DesignObject, Project } from '../model/project';

export type RedworkRequest =
  | RequestOf<'project', Project>
  | RequestOf<'stitch', StitchDoc>;

interface RequestOf<Target extends string, Document> {
  readonly target: Target;
  /** The design or stitch document the request was made for, by identity. */
  readonly document: Document;
  /** The selected object ids, or the block ids of a stitch document. */
  readonly ids: readonly string[];
  /** The line objects to merge, in list order. */
  readonly objects: readonly DesignObject[];
  readonly palette: readonly PaletteEntry[];
}

export interface RedworkRequestState {
  readonly request: RedworkRequest | null;
  open(request: RedworkRequest): void;
  close(): void;
}

export type RedworkRequestStore = ReturnType<typeof createRedworkRequestStore>;

export function createRedworkRequestStore() {
  return createStore<RedworkRequestState>()((set) => ({
    request: null,
    open: (request) => set({ request }),
    close: () => set({ request: null }),
  }));
}

/** A request for the design's selected line objects, as the context menu and the Edit menu make it. */
export function projectRedworkRequest(project: Project, selection: readonly string[]): RedworkRequest {
  const chosen = new Set(selection);
  return {
    target: 'project',
    document: project,
    ids: [...selection],
    objects: project.objects.filter((o) => chosen.has(o.id)),
    palette: project.palette,
  };
}
