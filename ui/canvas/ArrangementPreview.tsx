// What an open arrangement strip will make, drawn over the objects and
// taking no input: the arranged objects again at every cell of the rows
// and columns after the first, or the spread units where the spread moves
// them, with the symmetry axes that go along. Copies are drawn as shapes,
// also under the stitch view, because the stitch picture holds only the
// stitches of the design as it stands.
import { memo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { ArrangementStrips } from '../editor/strips/arrangement-strips';
import type { ViewStore } from '../editor/view-store';
import type { SymmetryAxis } from '../engine/operations/files';
import type { DesignObject, Project } from '../model/project';
import { Emphasis, NONE_OUTLINE, ObjectView } from './ObjectView';
import { axisLines } from './symmetry/axis-drag';

export interface ArrangementPreviewProps {
  readonly core: Core;
  readonly strips: ArrangementStrips;
  readonly view: ViewStore;
  readonly project: Project;
  readonly colours: ReadonlyMap<string, string>;
  readonly px: number;
}

// The one copy every cell shows through a reference, so a hundred cells draw the objects once.
const COPY_ID = 'ss-linear-copy';

const Shapes = memo(function Shapes(props: { core: Core; objects: readonly DesignObject[]; colours: ReadonlyMap<string, string>; px: number }) {
  return (
    <>
      {props.objects
        .filter((o) => o.visible)
        .map((o) => (
          <ObjectView
            key={o.id}
            core={props.core}
            object={o}
            hex={props.colours.get(o.colorId) ?? NONE_OUTLINE}
            emphasis={Emphasis.Plain}
            px={props.px}
            stitchView={false}
          />
        ))}
    </>
  );
});

function LinearCopies({ core, strips, view, colours, px }: ArrangementPreviewProps) {
  const state = useStore(strips.linear);
  useStore(view, (s) => s.rotationQuarters);
  if (!state.active) return null;
  const preview = state.preview();
  if (!preview) return null;
  return (
    <g className="ss-linear-preview" opacity={0.6} pointerEvents="none">
      <defs>
        <g id={COPY_ID}>
          <Shapes core={core} objects={state.objects} colours={colours} px={px} />
        </g>
      </defs>
      {preview.layout.offsets.slice(1).map((offset, i) => (
        <use key={i} href={`#${COPY_ID}`} transform={`translate(${offset.x} ${offset.y})`} />
      ))}
    </g>
  );
}

function SpreadMoves({ core, strips, project, colours, px }: ArrangementPreviewProps) {
  const state = useStore(strips.spread);
  if (!state.active) return null;
  const preview = state.preview();
  if (!preview) return null;
  const moved = project.objects.filter((o) => o.visible && preview.deltas[o.id]);
  if (moved.length === 0) return null;
  const axes = (project.symmetryAxes ?? {}) as Readonly<Record<string, SymmetryAxis>>;
  // Long enough to cross the hoop and whatever the view shows beside it.
  const reach = Math.hypot(project.hoop.widthMm, project.hoop.heightMm) * 2 + 2000 / px;
  return (
    <g className="ss-spread-preview" opacity={0.7} pointerEvents="none">
      {Object.entries(preview.axes).map(([id, d]) => {
        const axis = axes[id];
        if (!axis?.visible) return null;
        return (
          <g key={id} className="ss-spread-axis" data-axis={id} transform={`translate(${d.x} ${d.y})`}>
            {axisLines(axis, reach).map(([a, b], k) => (
              <line key={k} x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke="var(--accent)" strokeWidth={1.2 / px} strokeDasharray={`${6 / px} ${4 / px}`} />
            ))}
          </g>
        );
      })}
      {moved.map((o) => {
        const d = preview.deltas[o.id]!;
        return (
          <g key={o.id} transform={`translate(${d.x} ${d.y})`}>
            <Shapes core={core} objects={[o]} colours={colours} px={px} />
          </g>
        );
      })}
    </g>
  );
}

export function ArrangementPreview(props: ArrangementPreviewProps) {
  return (
    <>
      <LinearCopies {...props} />
      <SpreadMoves {...props} />
    </>
  );
}
