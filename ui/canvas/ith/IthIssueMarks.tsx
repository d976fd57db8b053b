// The objects the in-the-hoop layout has a problem with, outlined dashed in
// the danger colour over whatever the canvas shows of them.
import { useStore } from 'zustand';
import type { Core } from '../../engine/core';
import type { EditorStore } from '../../editor/store/editor-store';
import { pathText } from '../../view/path-text';
import { useIthIssues } from './ith-issues';

export function IthIssueMarks({ core, editor, px }: { core: Core; editor: EditorStore; px: number }) {
  const project = useStore(editor, (s) => s.project);
  const issues = useIthIssues(core, project);
  if (issues.length === 0) return null;
  const marked = new Set(issues.map((i) => i.objectId));
  return (
    <g className="ss-ith-issues" pointerEvents="none">
      {project.objects
        .filter((o) => o.visible && marked.has(o.id))
        .map((o) => (
          <path key={o.id} d={pathText(o.path)} fill="none" stroke="var(--danger)" strokeWidth={2.2 / px} strokeDasharray={`${6 / px} ${3 / px}`} />
        ))}
    </g>
  );
}
