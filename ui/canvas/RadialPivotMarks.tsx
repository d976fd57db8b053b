// The centre a selected radial pattern turns its copies about: a ring on a
// halo with a cross through it, drawn the same size at every zoom.
import { useStore } from 'zustand';
import type { EditorStore } from '../editor/store/editor-store';
import { translate } from '../messages/i18n';
import type { Point } from '../model/path';
import type { Project } from '../model/project';

export function radialPivots(project: Project, selection: readonly string[]): Point[] {
  const chosen = new Set(selection);
  const generators = new Set(project.objects.filter((o) => chosen.has(o.id) && o.genId).map((o) => o.genId!));
  const pivots: Point[] = [];
  for (const id of generators) {
    const spec = project.generators?.[id] as { kind?: unknown; radial?: { pivot?: Point } } | undefined;
    const pivot = spec?.kind === 'pattern' ? spec.radial?.pivot : undefined;
    if (pivot && Number.isFinite(pivot.x) && Number.isFinite(pivot.y)) pivots.push(pivot);
  }
  return pivots;
}

export function RadialPivotMarks({ editor, px, dark }: { editor: EditorStore; px: number; dark: boolean }) {
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const pivots = radialPivots(project, selection);
  if (pivots.length === 0) return null;
  const r = 7 / px;
  const arm = 11 / px;
  return (
    <g className="ss-radial-pivot" pointerEvents="none">
      {pivots.map((p, i) => (
        <g key={i}>
          <title>{translate('pattern.radial.pivot')}</title>
          <circle cx={p.x} cy={p.y} r={r} fill="none" stroke={dark ? '#101723' : '#ffffff'} strokeWidth={4 / px} />
          <circle cx={p.x} cy={p.y} r={r} fill="none" stroke="var(--accent)" strokeWidth={2 / px} />
          <path d={`M${p.x - arm} ${p.y}H${p.x + arm}M${p.x} ${p.y - arm}V${p.y + arm}`} stroke="var(--accent)" strokeWidth={1.5 / px} />
        </g>
      ))}
    </g>
  );
}
