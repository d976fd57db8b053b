// The in-the-hoop layout's problems as the expansion finds them: a motif
// partly outside its object, two in-the-hoop objects overlapping. The object
// list marks the rows, the canvas outlines the objects and the status bar
// names the first.
import { useMemo } from 'react';
import type { Core } from '../../engine/core';
import type { IthExpansion, IthIssue } from '../../engine/operations/files';
import { type MessageKey, translate } from '../../messages/i18n';
import type { Project } from '../../model/project';

// The object list, the canvas, the status bar and the properties all ask for
// one project record's expansion; it runs once for it.
const known = new WeakMap<Project, IthExpansion | null>();

/** The in-the-hoop expansion of a project, or null when it refuses the layout. */
export function ithExpansion(core: Pick<Core, 'expandIthProject'>, project: Project): IthExpansion | null {
  if (known.has(project)) return known.get(project)!;
  let expansion: IthExpansion | null;
  try {
    expansion = core.expandIthProject(project);
  } catch {
    // A layout the expansion refuses fails its compile, which the failure panel names.
    expansion = null;
  }
  known.set(project, expansion);
  return expansion;
}

export function ithIssues(core: Pick<Core, 'expandIthProject'>, project: Project): readonly IthIssue[] {
  if (!project.objects.some((o) => o.params.mode === 'ith')) return [];
  return ithExpansion(core, project)?.issues ?? [];
}

export function useIthIssues(core: Pick<Core, 'expandIthProject'>, project: Project): readonly IthIssue[] {
  return useMemo(() => ithIssues(core, project), [core, project]);
}

const SHORT: Readonly<Record<string, MessageKey>> = {
  'ith.error.motifOutside': 'ith.motifs.status.partial',
  'ith.error.overlap': 'ith.motifs.status.overlap',
};

/** The status chip's words for the first issue, with how many other objects have one. */
export function ithIssueChip(issues: readonly IthIssue[]): { readonly text: string; readonly title: string; readonly objectId: string } | null {
  const first = issues[0];
  if (!first) return null;
  const others = new Set(issues.map((i) => i.objectId)).size - 1;
  const text = `${first.objectName}: ${translate(SHORT[first.messageKey] ?? (first.messageKey as MessageKey))}`;
  return {
    text: others > 0 ? `${text} ${translate('ith.motifs.moreErrors', { n: others })}` : text,
    title: translate(first.messageKey as MessageKey),
    objectId: first.objectId,
  };
}
