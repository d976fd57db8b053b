// The canvas's interactive overlay, on surfaces above the static scene: the
// objects (a frame drag turns only the framed group's transform), the
// joined previews, the selection frame and the handles of every kind, the
// hit shapes that take presses for the tools, the guides and the active
// tool's picture; then the freehand threads and a tool's grips on surfaces
// of their own. What a tool contributes comes through its registered spec.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore, Viewport } from '../editor/view-store';
import type { ToolName } from '../editor/store/editor-state';
import type { ArrangementStrips } from '../editor/strips/arrangement-strips';
import { contourSessionFor } from '../editor/strips/contour-session';
import { translate } from '../messages/i18n';
import type { Box } from '../model/path';
import type { Project } from '../model/project';
import type { DensityHeatStore } from '../preview/density-heat-store';
import type { ColourPickStore } from '../controls/colour-picker/colour-pick';
import { ToolOverlay, standingParts, toolSpec } from '../tools';
import { ArrangementPreview } from './ArrangementPreview';
import { ImageFrame } from './BackgroundImageView';
import { ContourPreview } from './ContourPreview';
import { DirectionMarks, directionMarkObjects } from './DirectionMarks';
import { FreehandThreadLayer } from './FreehandThreadLayer';
import { HitLayer } from './HitLayer';
import { HoopLayoutView } from './HoopLayoutView';
import { DraftLayer, FramedPart, ObjectLayer } from './ObjectLayer';
import { NONE_OUTLINE } from './ObjectView';
import { ProblemPing } from './ProblemPing';
import { RadialPivotMarks } from './RadialPivotMarks';
import { SelectionFrame, SelectionMoveArea } from './SelectionFrame';
import { boxOfIds, selectedUnlockedIds } from '../view/canvas-geometry';
import { GuideLayer } from './guides/GuideLayer';
import { IthIssueMarks } from './ith/IthIssueMarks';
import { IthOverlay, ithComputable } from './ith/IthOverlay';
import { frameHandles, previewTransform, scaledBox } from '../view/selection-frame';
import { AxisOverlay } from './symmetry/AxisOverlay';
import { type JoinedRegion, RegionShade } from './symmetry/JoinedRegions';
import { JoinedPreviewView, type JoinedPreviewShown } from './symmetry/JoinedPreviewLayer';
import type { useCanvasInput } from './use-canvas-input';

export interface CanvasOverlayProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly heat: DensityHeatStore;
  readonly colourPick: ColourPickStore;
  readonly input: ReturnType<typeof useCanvasInput>;
  readonly tool: ToolName;
  readonly project: Project;
  readonly selection: readonly string[];
  readonly viewport: Viewport;
  /** The unturned drawing area in pixels, and its quarter turns. */
  readonly size: { readonly width: number; readonly height: number };
  readonly quarters: number;
  readonly boxes: ReadonlyMap<string, Box>;
  readonly overHoop: readonly string[];
  readonly colours: ReadonlyMap<string, string>;
  /** Objects are drawn as their stitches, not their shapes. */
  readonly stitchView: boolean;
  /** The stitch picture is on, whether or not its plan is there yet. */
  readonly pictureOn: boolean;
  readonly joinedRegion: JoinedRegion | null;
  readonly joinedPreview: JoinedPreviewShown | null;
  readonly touch: boolean;
  readonly dark: boolean;
  readonly dim: boolean;
  /** The arrangement strips whose previews the canvas draws, where the window runs them. */
  readonly strips?: ArrangementStrips;
}

export function CanvasOverlay(props: CanvasOverlayProps) {
  const { core, editor, view, heat, colourPick: pickStore, input, tool, project, selection, viewport, size, quarters: q, boxes, overHoop, colours } = props;
  const { stitchView, pictureOn, joinedRegion, joinedPreview, touch, dark, dim } = props;
  const spec = toolSpec(tool);
  const gesture = input.gestureStore;
  const onHandle = input.onHandleDown;
  const imageSelected = useStore(editor, (s) => s.imageSelected);
  const selected = useMemo(() => new Set(selection), [selection]);
  const frameIds = useMemo(() => selectedUnlockedIds(project, selection), [project, selection]);
  const frameBox = useMemo(() => boxOfIds(boxes, frameIds), [boxes, frameIds]);
  const marked = useMemo(() => directionMarkObjects(project.objects, selected), [project.objects, selected]);
  const transform = useStore(gesture, (s) => s.transform);
  const handles = useMemo(() => frameHandles(project.objects.filter((o) => frameIds.includes(o.id))), [project.objects, frameIds]);
  const px = viewport.scale;
  const objectsTransform = previewTransform(transform);
  // A scale preview resizes the frame; a move or turn carries it along whole.
  const scaledFrame =
    frameBox && transform?.kind === 'scale' ? scaledBox(frameBox, { sx: transform.sx, sy: transform.sy, pivot: transform.anchor }) : frameBox;
  // A tool's grips sit on the outline; the frame stands off so its handles never cover them.
  const gripsLocked = useStore(view, (s) => s.shapeGripsLocked);
  const gripsShown = spec?.gripsShown?.(project, selection, gripsLocked) === true;
  const shownFrame = scaledFrame && gripsShown ? padBox(scaledFrame, (touch ? 36 : 20) / px) : scaledFrame;
  const frameTransform = transform?.kind === 'scale' ? undefined : objectsTransform;
  // The frame and its handles step aside while the view is panned.
  const showFrame = tool === 'select' && input.cursor !== 'grabbing';
  const copyOffset = transform?.kind === 'move' && transform.alt ? `translate(${transform.dx} ${transform.dy})` : null;
  // The armed path knife picks its blade among locked objects too.
  const knifePick = useStore(view, (s) => s.pendingKnifePath) && tool === 'knife';
  // A waiting colour pick takes colours from locked objects too.
  const colourPick = useStore(pickStore, (s) => s.pending !== null);
  const hittable = tool === 'select' || tool === 'node' || tool === 'eyedropper' || knifePick;
  const hitWidth = (touch ? 24 : 10) / px;
  const contourPath = useStore(contourSessionFor(editor), (s) => s.path);
  // With the select tool, the construction of selected in-the-hoop objects; not while they are transformed.
  const ithSelected =
    tool === 'select' && !transform
      ? project.objects.filter((o) => o.visible && selected.has(o.id) && o.params.mode === 'ith' && ithComputable(core, o.params))
      : [];
  const handleNames = spec?.handleNames;
  const Grips = spec?.Grips;

  // The objects a frame drag would scale sit in a group of their own from
  // the moment they are selected, so the drag only turns that group's
  // transform and its first move rebuilds nothing.
  const framed = useMemo(() => new Set(frameIds), [frameIds]);
  const layer = { core, objects: project.objects, colours, selected, px, stitchView, gesture, hiddenSource: joinedPreview?.sourceId ?? null };
  const objectLayer = (part: FramedPart) => <ObjectLayer {...layer} framed={framed} part={part} />;

  return (
    <>
      {/* The web view paints a foreign object's canvas over whatever SVG follows it, so the
          objects, frames and overlays stand on a surface of their own above the pictures. */}
      <svg className="ss-surface ss-overlay-surface" width={size.width} height={size.height}>
        <g transform={`translate(${viewport.tx} ${viewport.ty}) scale(${px})`}>
          <g className="ss-objects" opacity={dim ? 0.3 : 1}>
            {objectLayer(FramedPart.Rest)}
            <g className="ss-framed" transform={objectsTransform}>
              {objectLayer(FramedPart.Framed)}
            </g>
            {copyOffset && (
              <g className="ss-copy-preview" transform={copyOffset} opacity={0.6}>
                {objectLayer(FramedPart.Framed)}
              </g>
            )}
            <DraftLayer {...layer} />
          </g>
          {props.strips && <ArrangementPreview core={core} strips={props.strips} view={view} project={project} colours={colours} px={px} />}
          {joinedPreview && <JoinedPreviewView core={core} shown={joinedPreview} colours={colours} px={px} threads={pictureOn} />}
          {joinedRegion && <RegionShade region={joinedRegion} viewport={viewport} frame={size} dark={dark} />}
          {overHoop.map((id) => {
            const b = boxes.get(id)!;
            return (
              <rect
                key={id}
                className="ss-over-hoop"
                x={b.minX}
                y={b.minY}
                width={b.maxX - b.minX}
                height={b.maxY - b.minY}
                fill="none"
                stroke="var(--danger)"
                strokeWidth={1.2 / px}
                strokeDasharray={`${5 / px} ${3 / px}`}
              >
                <title>{translate('editor.overHoop')}</title>
              </rect>
            );
          })}
          {showFrame && shownFrame && (
            <g transform={frameTransform ?? copyOffset ?? undefined}>
              <SelectionMoveArea box={shownFrame} onHandle={onHandle} />
            </g>
          )}
          {hittable && (
            <HitLayer
              objects={project.objects}
              tool={tool}
              hitWidth={hitWidth}
              lockedToo={knifePick || colourPick}
              crosshair={tool === 'eyedropper' || knifePick}
              onObjectDown={input.onObjectDown}
            />
          )}
          <AxisOverlay core={core} editor={editor} view={view} px={px} boxes={boxes} designPoint={input.designPoint} />
          <GuideLayer gesture={gesture} px={px} quarters={q} />
          {showFrame && shownFrame && (
            <g transform={frameTransform ?? copyOffset ?? undefined}>
              <SelectionFrame box={shownFrame} px={px} touch={touch} handles={handles} onHandle={onHandle} />
            </g>
          )}
          {handleNames && <HoopLayoutView core={core} project={project} view={view} gesture={gesture} px={px} names={handleNames} onHandle={onHandle} />}
          {handleNames && imageSelected && project.image?.visible && (
            <ImageFrame image={project.image} gesture={gesture} px={px} touch={touch} prefix={handleNames.image} onHandle={onHandle} />
          )}
          <g transform={objectsTransform}>
            <DirectionMarks objects={marked} px={px} touch={touch} />
            {contourPath && <ContourPreview path={contourPath} px={px} />}
            {ithSelected.map((o) => (
              <IthOverlay
                key={o.id}
                core={core}
                object={o}
                objects={project.objects}
                hex={colours.get(o.colorId) ?? NONE_OUTLINE}
                px={px}
                touch={touch}
                handles
                gesture={gesture}
                onHandle={onHandle}
              />
            ))}
          </g>
          <ToolOverlay tool={tool} gesture={gesture} px={px} />
          {standingParts().map(({ Handles }, i) => Handles && <Handles key={i} editor={editor} px={px} touch={touch} />)}
          <ProblemPing heat={heat} px={px} />
          <IthIssueMarks core={core} editor={editor} px={px} />
          <RadialPivotMarks editor={editor} px={px} dark={dark} />
        </g>
      </svg>
      <FreehandThreadLayer editor={editor} view={view} gesture={gesture} viewport={viewport} width={size.width} height={size.height} />
      {showFrame && !transform && Grips && (
        <Grips core={core} editor={editor} view={view} gesture={gesture} size={size} viewport={viewport} touch={touch} onHandle={onHandle} />
      )}
    </>
  );
}

function padBox(box: Box, by: number): Box {
  return { minX: box.minX - by, minY: box.minY - by, maxX: box.maxX + by, maxY: box.maxY + by };
}
