// Objects drawn on the canvas: how a new one is named, coloured and given
// its stitch parameters, and the two edits the drawing tools commit with.
import type { Path } from '../../model/path';
import type { SatinParams, StitchParams, WidthProfilePoint } from '../../model/stitch-params';
import type { DesignObject, Project } from '../../model/project';
import type { ShapeBox, ShapeName, ShapeSpec } from '../../engine/operations/files';
import { translate, translateDynamic } from '../../messages/i18n';
import type { EditorSettings } from '../store/editor-env';
import type { EditorChange } from '../store/editor-state';
import type { Edit } from './edit';
import { addObjects } from './objects';
import { addJoinedObjectsTo } from './link-sources';
import { addShape } from './generators';

export type DrawnKind = 'path' | 'line' | 'rect' | 'ellipse' | 'freehand';

export enum Outline {
  Open,
  Closed,
}

const KIND_LABEL = {
  path: 'editor.shape.path',
  line: 'editor.shape.line',
  rect: 'editor.shape.rect',
  ellipse: 'editor.shape.ellipse',
  freehand: 'editor.shape.freehand',
} as const;

/** The tools' draw colour while it is in the palette, else the first selected object's, else the first entry's. */
export function drawColorId(project: Project, selection: readonly string[], drawColor: string | null): string {
  if (drawColor !== null && project.palette.some((p) => p.id === drawColor)) return drawColor;
  const first = project.objects.find((o) => o.id === selection[0]);
  return first?.colorId ?? project.palette[0]?.id ?? '';
}

/** "<label> <n>" with n one above the largest number already used after the label. */
export function nextObjectName(label: string, names: readonly string[]): string {
  const numbered = new RegExp(`^${label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} (\\d+)$`);
  let largest = 0;
  for (const name of names) {
    const match = numbered.exec(name);
    if (match) largest = Math.max(largest, Number(match[1]));
  }
  return `${label} ${largest + 1}`;
}

export type DrawnStitch = 'running' | 'satin';

export interface DrawnObjectInput {
  readonly id: string;
  readonly kind: DrawnKind;
  readonly path: Path;
  readonly outline: Outline;
  readonly drawColor: string | null;
  /** Freehand strokes may be satin lines or areas; everything else is running or fill. */
  readonly stitch?: DrawnStitch;
  /** The satin width; null takes the settings' width. */
  readonly widthMm?: number | null;
  readonly widthProfile?: readonly WidthProfilePoint[];
}

const clampWidth = (mm: number) => Math.min(8, Math.max(1, mm));

type DrawnSettings = Pick<EditorSettings, 'satinDefaults' | 'fillDefaults' | 'runningDefaults'>;

function drawnParams(settings: DrawnSettings, input: DrawnObjectInput): StitchParams {
  if (input.stitch === 'satin') {
    const defaults = settings.satinDefaults();
    if (defaults.mode !== 'satin') return defaults;
    const width = Math.round(clampWidth(input.widthMm ?? defaults.widthMm) * 10) / 10;
    const closed = input.outline === Outline.Closed;
    const params: SatinParams = { ...defaults, widthMm: width, style: closed ? 'auto' : 'contour' };
    if (closed || !input.widthProfile) return params;
    const { foam: _, ...withoutFoam } = params;
    return { ...withoutFoam, widthProfile: input.widthProfile.map((p) => ({ position: p.position, widthMm: clampWidth(p.widthMm) })) };
  }
  return input.outline === Outline.Closed ? settings.fillDefaults() : settings.runningDefaults();
}

export function newDrawnObject(settings: DrawnSettings, project: Project, selection: readonly string[], input: DrawnObjectInput): DesignObject {
  return {
    id: input.id,
    name: nextObjectName(translate(KIND_LABEL[input.kind]), project.objects.map((o) => o.name)),
    path: input.path,
    colorId: drawColorId(project, selection, input.drawColor),
    params: drawnParams(settings, input),
    visible: true,
    locked: false,
  };
}

export interface DrawnPath extends Omit<DrawnObjectInput, 'id'> {
  /** The symmetry axis whose copies the new object gets. */
  readonly symmetryId?: string;
  /** With the axis: the region the object was drawn in, to be mirrored and joined as one shape. */
  readonly joinedSector?: number;
}

/** One drawn object added in one commit and selected. */
export function addDrawnPath(e: Edit, drawn: DrawnPath): EditorChange {
  const { symmetryId, joinedSector, ...input } = drawn;
  const object = newDrawnObject(e.env.settings, e.state.project, e.state.selection, { id: e.env.newId(), ...input });
  if (symmetryId !== undefined && joinedSector !== undefined) return addJoinedObjectsTo(e, e.state.project, [object], symmetryId, joinedSector);
  return addObjects(e, [object], symmetryId);
}

export interface DrawnShape {
  readonly shape: ShapeName;
  readonly box: ShapeBox;
  readonly drawColor: string | null;
  readonly symmetryId?: string;
}

/** A shape generator of the shape table, coloured and parametrised like a drawn closed path. */
export function addDrawnShape(e: Edit, drawn: DrawnShape): EditorChange {
  const like = newDrawnObject(e.env.settings, e.state.project, e.state.selection, {
    id: '',
    kind: 'path',
    path: { subpaths: [] },
    outline: Outline.Closed,
    drawColor: drawn.drawColor,
  });
  const spec: ShapeSpec = {
    kind: 'shape',
    shape: drawn.shape,
    box: drawn.box,
    // Core's builder gives every parameter the record leaves out its default.
    params: {},
    colorId: like.colorId,
    stitch: like.params,
    // Numbered like every drawn object, so a shape's rectangle and the rectangle tool's count on together.
    name: nextObjectName(translateDynamic(`shape.${drawn.shape}`), e.state.project.objects.map((o) => o.name)),
  };
  return addShape(e, spec, drawn.symmetryId);
}
