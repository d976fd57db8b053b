// The canvas's static scene: the grid, the hoop and its outline, the
// background image and, with the stitch view, the stitch or position
// picture and the density heat over it. It changes with the records and the
// view, never with a gesture in flight, except that a dragged background
// image is drawn where the drag has it.
import type { ReactNode } from 'react';
import type { Core } from '../engine/core';
import type { ViewStore, Viewport } from '../editor/view-store';
import type { StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import { pagePlanFetch } from '../preview/page-plan-slots';
import type { PositionComparisonStore } from '../preview/density-heat-store';
import type { HeatCells } from '../preview/heat';
import type { GestureStore } from '../tools';
import { BackgroundImageView } from './BackgroundImageView';
import type { CalcFailureStore } from '../preview/calc-failures';
import { DensityHeatImage } from './DensityHeatLayer';
import { HoopOutline } from './HoopOutline';
import { PositionPlanLayer } from './PositionPlanLayer';
import { StitchPictureLayer } from './StitchPictureLayer';

export interface CanvasSceneProps {
  readonly core: Core;
  readonly project: Project;
  readonly view: ViewStore;
  readonly failures: CalcFailureStore;
  readonly gesture: GestureStore;
  readonly tabId: string;
  readonly selection: readonly string[];
  readonly viewport: Viewport;
  /** The unturned drawing area in pixels. */
  readonly size: { readonly width: number; readonly height: number };
  readonly colours: ReadonlyMap<string, string>;
  /** Some object lies past the hoop: its outline warns. */
  readonly overHoop: boolean;
  /** The position-compensated picture stands in for the objects. */
  readonly positionPicture: boolean;
  /** Whether that picture compares the outlines before and after the correction. */
  readonly comparison: PositionComparisonStore;
  /** The tab's plan drawn in place of the shapes, when the plain stitch picture is on. */
  readonly picture: StitchPlan | null;
  readonly heatCells: HeatCells | null;
}

export function CanvasScene(props: CanvasSceneProps) {
  const { core, project, view, failures, gesture, tabId, selection, viewport, size, colours, overHoop, positionPicture, comparison, picture, heatCells } = props;
  const px = viewport.scale;
  return (
    <svg className="ss-surface" width={size.width} height={size.height}>
      <defs>
        <pattern id="ss-grid" width={10} height={10} patternUnits="userSpaceOnUse">
          <path d="M 10 0 H 0 V 10" fill="none" className="ss-grid-line" strokeWidth={1 / px} />
        </pattern>
      </defs>
      <g transform={`translate(${viewport.tx} ${viewport.ty}) scale(${px})`}>
        <rect className="ss-grid" x={-viewport.tx / px} y={-viewport.ty / px} width={size.width / px} height={size.height / px} fill="url(#ss-grid)" />
        <rect
          className="ss-hoop-fill"
          x={-project.hoop.widthMm / 2}
          y={-project.hoop.heightMm / 2}
          width={project.hoop.widthMm}
          height={project.hoop.heightMm}
        />
        {project.image && <BackgroundImageView image={project.image} gesture={gesture} />}
        <HoopOutline hoop={project.hoop} px={px} warn={overHoop} />
      </g>
      {positionPicture && (
        <PictureSurface size={size}>
          <PositionPlanLayer
            core={core}
            project={project}
            tabId={tabId}
            selection={selection}
            viewport={viewport}
            width={size.width}
            height={size.height}
            view={view}
            failures={failures}
            fetch={pagePlanFetch(core)}
            comparison={comparison}
          />
        </PictureSurface>
      )}
      {picture && (
        <PictureSurface size={size}>
          <StitchPictureLayer
            project={project}
            plan={picture}
            tabId={tabId}
            viewport={viewport}
            width={size.width}
            height={size.height}
            colours={colours}
            view={view}
            slots={pagePlanFetch(core).slots}
          />
        </PictureSurface>
      )}
      {heatCells && (
        // Over the picture, as the picture is: an HTML layer of its own.
        <foreignObject className="ss-density-heat-layer" x={0} y={0} width={size.width} height={size.height} pointerEvents="none">
          <div style={{ position: 'relative', width: size.width, height: size.height, overflow: 'hidden' }}>
            <DensityHeatImage cells={heatCells} viewport={viewport} />
          </div>
        </foreignObject>
      )}
    </svg>
  );
}

/** The frame-sized slot in the SVG where a stitch picture's canvas stands. */
function PictureSurface({ size, children }: { size: { width: number; height: number }; children: ReactNode }) {
  return (
    <foreignObject className="ss-stitch-picture" x={0} y={0} width={size.width} height={size.height}>
      {children}
    </foreignObject>
  );
}
