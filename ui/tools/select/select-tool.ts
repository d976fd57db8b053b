// The select tool: presses on objects pick them (groups whole, Shift or Ctrl
// toggling) and start a move; presses on empty canvas start a band, or move
// the background image when they land on it; the frame's handles scale and
// its round handle turns the selection, and the image's frame does the same
// for the image; the grips of a selected parametric shape change its
// parameters.
//
//   select.idle → select.brushing | select.translating | select.scaling | select.rotating
//               | select.image_moving | select.image_scaling | select.image_rotating
//               | select.seam_dragging | select.hoop_moving | select.ith_dragging | select.shape_dragging → select.idle
import { parseIthHandle } from '../../view/ith-handles';
import { FRAME_HANDLES, type FrameHandle } from '../../view/selection-frame';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import type { Point } from '../../model/path';
import type { BackgroundImage } from '../../model/project';
import { Brushing } from './brushing';
import { HoopMoving, SeamDragging } from './hoop-gestures';
import { layoutCells } from './hoop-layout';
import { IthDragging } from './ith-dragging';
import { ImageMoving, ImageRotating, ImageScaling } from './image-gestures';
import { answerPick, answerRadialPick, settleRadialPick } from './picks';
import { pressObject } from './press-rules';
import { SelectOverlay } from './SelectOverlay';
import { SHAPE_HANDLE, ShapeGripDragging, pressShapeGrip, shapeGripTarget } from './shape-grips';
import { ShapeGrips } from './ShapeGrips';
import { holdsStitchSource, onlyMarks, selectionTarget } from './selection-target';
import { Rotating, Scaling } from './transforming';
import { Translating } from './translating';

/** Handles of the background image's frame are named 'image:' and the handle. */
export const IMAGE_HANDLE = 'image:';
/** A grid seam's grab line is 'seam:x' or 'seam:y'; a free hoop's border 'hoop:' and its index. */
export const SEAM_HANDLE = 'seam:';
export const HOOP_HANDLE = 'hoop:';

const insideImage = (image: BackgroundImage, p: Point) =>
  p.x >= image.xMm && p.x <= image.xMm + image.widthMm && p.y >= image.yMm && p.y <= image.yMm + image.heightMm;

const isFrameHandle = (handle: string | null | undefined): handle is FrameHandle => FRAME_HANDLES.includes(handle as FrameHandle);

class Idle extends StateNode {
  static override id = 'idle';

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onPointerDown(info: ToolPointerInfo) {
    // A pending pick takes the press before anything is selected.
    if (info.objectId && answerPick(this.tool.context, info.objectId)) return;
    this.tool.deselectAxis();
    if (info.handle?.startsWith(SHAPE_HANDLE)) {
      const start = pressShapeGrip(this.tool.context, info);
      if (start) this.tool.transition('shape_dragging', start);
      return;
    }
    if (isFrameHandle(info.handle) || info.handle === 'rotate') return this.pressHandle(info);
    if (info.handle === 'move') {
      if (!info.shiftKey && !info.ctrlKey) this.startMove(info);
      return;
    }
    if (info.handle?.startsWith(IMAGE_HANDLE)) return this.pressImageHandle(info, info.handle.slice(IMAGE_HANDLE.length));
    if (info.handle?.startsWith(SEAM_HANDLE) || info.handle?.startsWith(HOOP_HANDLE)) return this.pressLayout(info, info.handle);
    const ith = parseIthHandle(info.handle);
    if (ith) return void this.tool.transition('ith_dragging', { info, ...ith });
    if (info.objectId) return this.pressObject(info, info.objectId);
    const image = this.tool.context.editor.getState().project.image;
    if (image?.visible && !image.locked && insideImage(image, info.point)) {
      this.tool.context.editor.getState().selectImage();
      return void this.tool.transition('image_moving', { info, image });
    }
    this.tool.transition('brushing', info);
  }

  private pressImageHandle(info: ToolPointerInfo, handle: string) {
    const { project, imageSelected } = this.tool.context.editor.getState();
    const image = project.image;
    if (!image?.visible || image.locked || !imageSelected) return;
    if (handle === 'rotate') return void this.tool.transition('image_rotating', { info, image });
    if (isFrameHandle(handle)) this.tool.transition('image_scaling', { info, image, handle });
  }

  private pressHandle(info: ToolPointerInfo) {
    const target = selectionTarget(this.tool.context);
    if (!target || onlyMarks(this.tool.context, target.ids)) return;
    if (info.handle === 'rotate') return void this.tool.transition('rotating', { info, target, handle: 'n' });
    if (holdsStitchSource(this.tool.context, target.ids)) return;
    this.tool.transition('scaling', { info, target, handle: info.handle });
  }

  private pressLayout(info: ToolPointerInfo, handle: string) {
    const { context } = this.tool;
    const { mode } = context.view.getState().multiHoop;
    if (layoutCells(context).length < 2) return;
    const axis = handle.slice(SEAM_HANDLE.length);
    if (mode === 'grid' && (axis === 'x' || axis === 'y')) return void this.tool.transition('seam_dragging', { info, axis });
    const index = Number(handle.slice(HOOP_HANDLE.length));
    const hoop = context.editor.getState().project.manualHoops?.[index];
    if (mode === 'manual' && hoop) this.tool.transition('hoop_moving', { info, index, hoop });
  }

  private pressObject(info: ToolPointerInfo, id: string) {
    const state = this.tool.context.editor.getState();
    const object = state.project.objects.find((o) => o.id === id);
    if (!object || object.locked) return;
    const outcome = pressObject(state.project, state.selection, object, { shift: info.shiftKey, alt: info.altKey, ctrl: info.ctrlKey === true });
    if (outcome.selection) state.setSelection(outcome.selection);
    if (outcome.move) this.startMove(info, outcome.tapToSelectId);
  }

  private startMove(info: ToolPointerInfo, tapToSelectId?: string) {
    const target = selectionTarget(this.tool.context);
    if (target) this.tool.transition('translating', { info, target, tapToSelectId });
  }
}

export class SelectTool extends StateNode {
  static override id = 'select';
  static override initial = 'idle';
  static override children = () => [Idle, Brushing, Translating, Scaling, Rotating, ImageMoving, ImageScaling, ImageRotating, SeamDragging, HoopMoving, IthDragging, ShapeGripDragging];
  context!: ToolContext;

  /** Ends the running gesture: the preview goes and the tool waits for the next press. */
  finish() {
    this.context.gesture.getState().clear();
    this.transition('idle');
  }

  /** A press with the select tool leaves the symmetry axis for the objects. */
  deselectAxis() {
    const tabId = this.context.editor.getState().activeTabId;
    const view = this.context.view.getState();
    if (view.symmetryByTab[tabId]?.selected) view.setSymmetryView(tabId, { selected: false });
  }
}

export function createSelectTool(context: ToolContext): SelectTool {
  const tool = new SelectTool();
  tool.context = context;
  tool.enter();
  return tool;
}

registerTool({
  id: 'select',
  create: createSelectTool,
  Overlay: SelectOverlay,
  Grips: ShapeGrips,
  gripsShown: (project, selection, gripsLocked) => shapeGripTarget(project, selection, gripsLocked) !== null,
  handleNames: { image: IMAGE_HANDLE, hoop: HOOP_HANDLE, seam: SEAM_HANDLE },
  // A radial pivot is asked for from the panels, so its press and its lapse do not wait for the tool.
  standing: { takePress: answerRadialPick, settle: settleRadialPick },
});
