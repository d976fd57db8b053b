// What each row shows beside the object's name: its thread colour, its
// stitch count (planned with position compensation, else counted), whether
// its stitches failed or its in-the-hoop placement has a problem, and which
// in-the-hoop objects use it.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import { useIthIssues } from '../../canvas/ith/ith-issues';
import { type CalcFailureState, failuresOfTab } from '../../preview/calc-failures';
import type { Project } from '../../model/project';
import type { ShellContext } from '../../window/shell-context';
import { ithReferences } from './object-rows';
import { usePlannedCounts, useStitchCounts } from './use-stitch-counts';

// Placement findings of the in-the-hoop checks, not failures of the object's own stitches.
const IN_ITH_CHECKS = new Set(['ith.error.motifOutside', 'ith.error.motifGeometry', 'ith.error.overlap']);

export function useRowMarks(context: ShellContext, project: Project, tabId: string, failures: CalcFailureState) {
  const { editor } = context;
  const objects = project.objects;
  const colours = useMemo(() => new Map(project.palette.map((c) => [c.id, c.hex])), [project.palette]);
  const compensated = project.positionCompensation?.enabled === true;
  const tabs = useStore(editor, (s) => s.tabs);
  const counted = useStitchCounts(context.view, context.failures, tabs, tabId, objects, !compensated);
  const planned = usePlannedCounts(context.plans, tabId, compensated);
  const countOf = planned ?? counted;
  const ithOwners = useMemo(() => ithReferences(objects), [objects]);
  const layoutIssues = useIthIssues(context.core, project);
  const ithIssues = useMemo(() => layoutIssues.map((issue) => issue.objectId), [layoutIssues]);
  const failed = useMemo(() => {
    const shown = failuresOfTab(failures, tabId).filter((f) => !IN_ITH_CHECKS.has(f.messageKey ?? ''));
    return new Set([...shown.map((f) => f.diagnostic.objectId), ...ithIssues]);
  }, [failures, tabId, ithIssues]);
  return { colours, countOf, ithOwners, failed };
}
