// The ghost copies the symmetry panel shows before a selection is linked:
// every source carried into each variant after the original.
import type { Core } from '../../engine/core';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { Path } from '../../model/path';
import type { Project } from '../../model/project';
import type { SymmetryPreviewRequest } from '../../editor/view-store';

export interface Ghost {
  readonly key: string;
  readonly path: Path;
  readonly closed: boolean;
}

export function previewGhosts(core: Core, project: Project, request: SymmetryPreviewRequest | null, tabId: string): Ghost[] {
  if (!request || request.tabId !== tabId) return [];
  const axis = project.symmetryAxes?.[request.axisId] as SymmetryAxis | undefined;
  if (!axis) return [];
  const transforms = core.symmetryTransforms(axis);
  const sources = project.objects.filter((o) => request.sourceIds.includes(o.id));
  return transforms.slice(1).flatMap((t, i) =>
    sources.map((o) => {
      const path = core.transformObject(o, t).path;
      return { key: `${o.id}/${i + 1}`, path, closed: path.subpaths.some((s) => s.closed) };
    }),
  );
}
