// What a connected shape will look like while its source is drawn or
// edited: the worker joins the gesture's draft source with its mirrored
// images, and the answer is drawn over the canvas, as object shapes or, with
// the thread picture on, as stitches with the outlines over them.
import { useEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { SymmetryAxis, SymmetryLink } from '../../engine/operations/files';
import { type JoinedPreview, requestJoinedPreview } from '../../engine/stitch-job-requests';
import type { Core } from '../../engine/core';
import type { EditorStore } from '../../editor/store/editor-store';
import type { StitchPlan } from '../../model/plan';
import type { Project } from '../../model/project';
import type { GestureStore } from '../../tools';
import { Emphasis, ObjectView } from '../ObjectView';
import { pathText } from '../../view/path-text';
import type { JoinedRegion } from './JoinedRegions';
import { JoinedPreviewRunner } from './joined-preview';

const NONE_HEX = '#7d8494';

/** The axis and region a draft source joins in: its link's when it is a link's source, else the tab's drawing region. */
function joinTarget(project: Project, sourceId: string, region: JoinedRegion | null): { axis: SymmetryAxis; sector: number } | null {
  for (const link of Object.values(project.symmetryLinks ?? {}) as SymmetryLink[]) {
    const joined = link.joined as { sector?: number; source?: { id?: string } } | undefined;
    if (joined?.source?.id !== sourceId) continue;
    const axis = project.symmetryAxes?.[link.axisId] as SymmetryAxis | undefined;
    return axis && Number.isInteger(joined.sector) ? { axis, sector: joined.sector! } : null;
  }
  return region ? { axis: region.axis, sector: region.sector } : null;
}

export interface JoinedPreviewShown {
  readonly preview: JoinedPreview;
  /** The source being previewed: the objects it joined into stand aside meanwhile. */
  readonly sourceId: string;
}

export function useJoinedPreview(
  editor: EditorStore,
  gesture: GestureStore,
  region: JoinedRegion | null,
  threads: boolean,
): JoinedPreviewShown | null {
  const tabId = useStore(editor, (s) => s.activeTabId);
  const project = useStore(editor, (s) => s.project);
  const draft = useStore(gesture, (s) => s.joinedDraft);
  const [preview, setPreview] = useState<JoinedPreview | null>(null);
  // Made in an effect, so that a mount run twice (development's strict mode) never keeps a disposed one.
  const runner = useRef<JoinedPreviewRunner | null>(null);
  useEffect(() => {
    const made = new JoinedPreviewRunner((r) => requestJoinedPreview(r.source, r.axis, r.sector, r.threads, tabId), setPreview);
    runner.current = made;
    return () => {
      made.dispose();
      if (runner.current === made) runner.current = null;
    };
  }, [tabId]);
  const target = draft ? joinTarget(project, draft.id, region) : null;
  useEffect(() => {
    runner.current?.update(draft && target ? { source: draft, axis: target.axis, sector: target.sector, threads } : null);
  }, [tabId, draft, target?.axis, target?.sector, threads]);
  return draft && preview ? { preview, sourceId: draft.id } : null;
}

/** A plan's stitches as polylines, broken at jumps, trims and colour changes. */
function stitchLines(plan: StitchPlan): string[] {
  const lines: string[] = [];
  let current: string[] = [];
  const flush = () => {
    if (current.length > 1) lines.push(current.join(' '));
    current = [];
  };
  for (const s of plan.stitches) {
    if (s.cmd === 'stitch') current.push(`${s.x},${s.y}`);
    else flush();
  }
  flush();
  return lines;
}

interface ViewProps {
  readonly core: Core;
  readonly shown: JoinedPreviewShown;
  readonly colours: ReadonlyMap<string, string>;
  readonly px: number;
  readonly threads: boolean;
}

/** Drawn in design millimetres inside the view's transform. */
export function JoinedPreviewView({ core, shown, colours, px, threads }: ViewProps) {
  const { objects, plans } = shown.preview;
  if (!threads || plans.length === 0) {
    return (
      <g className="ss-joined-preview" pointerEvents="none">
        {objects.map((o) => (
          <ObjectView key={o.id} core={core} object={o} hex={colours.get(o.colorId) ?? NONE_HEX} emphasis={Emphasis.Plain} px={px} stitchView={false} />
        ))}
      </g>
    );
  }
  return (
    <g className="ss-joined-preview is-threads" pointerEvents="none" fill="none" strokeLinecap="round" strokeLinejoin="round">
      {plans.map((plan, i) => {
        const hex = colours.get(objects[i]?.colorId ?? '') ?? plan.threadOrder[0]?.hex ?? NONE_HEX;
        return stitchLines(plan).map((points, j) => (
          <g key={`${i}:${j}`}>
            <polyline points={points} stroke="rgba(0, 0, 0, 0.45)" strokeWidth={0.42} />
            <polyline points={points} stroke={hex} strokeWidth={0.29} />
            <polyline points={points} stroke="rgba(255, 255, 255, 0.55)" strokeWidth={0.11} />
          </g>
        ));
      })}
      {objects.map((o) => (
        <path key={o.id} d={pathText(o.path)} stroke="var(--accent)" strokeWidth={1 / px} opacity={0.6} />
      ))}
    </g>
  );
}
