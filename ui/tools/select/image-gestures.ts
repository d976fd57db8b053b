// Moving, scaling and turning the background image. Each drag previews the
// image's box and turn and stores the change with one `updateImage`.
import type { FrameHandle } from '../../view/selection-frame';
import { Snapping, snapPoint } from '../../view/view-transform';
import { snapImageToHoop } from '../../view/alignment-snap';
import type { BackgroundImage } from '../../model/project';
import type { Point } from '../../model/path';
import { StateNode, type ToolPointerInfo } from '../state-node';
import { type ImageBox, imageCentre, scaledImageBox, turnAbout, turnedImage } from './image-geometry';
import type { Guide } from '../../engine/operations/snapping';
import type { SelectTool } from './select-tool';

export interface ImageStart {
  readonly info: ToolPointerInfo;
  readonly image: BackgroundImage;
  readonly handle?: FrameHandle;
}

const boxOf = (image: BackgroundImage): ImageBox => ({ x: image.xMm, y: image.yMm, w: image.widthMm, h: image.heightMm });
const degreesAbout = (centre: Point, p: Point) => (Math.atan2(p.y - centre.y, p.x - centre.x) * 180) / Math.PI;

abstract class ImageGesture extends StateNode {
  protected start: ImageStart | null = null;
  protected last: ImageBox & { deg: number } | null = null;

  protected get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: ImageStart) {
    this.start = start;
    this.last = null;
  }

  protected show(box: ImageBox, deg: number, guides: readonly Guide[] = []) {
    this.last = { ...box, deg };
    this.tool.context.gesture.getState().set({ image: this.last, guides });
  }

  protected store(patch: Partial<BackgroundImage>) {
    this.tool.finish();
    this.tool.context.editor.getState().updateImage(patch);
  }

  override onCancel() {
    this.tool.finish();
  }
}

export class ImageMoving extends ImageGesture {
  static override id = 'image_moving';

  override onPointerMove(info: ToolPointerInfo) {
    const { image, info: press } = this.start!;
    const box = boxOf(image);
    const centre = imageCentre(box);
    const snapping = this.tool.context.view.getState().snapEnabled ? Snapping.On : Snapping.Off;
    const moved = snapPoint({ x: centre.x + info.point.x - press.point.x, y: centre.y + info.point.y - press.point.y }, snapping);
    const shifted = { ...box, x: box.x + moved.x - centre.x, y: box.y + moved.y - centre.y };
    if (snapping === Snapping.Off || info.altKey) return this.show(shifted, image.rotationDeg ?? 0);
    const snap = snapImageToHoop(this.tool.context, shifted);
    this.show({ ...shifted, x: shifted.x + snap.dx, y: shifted.y + snap.dy }, image.rotationDeg ?? 0, snap.guides);
  }

  override onPointerUp() {
    const last = this.last;
    const { image } = this.start!;
    if (!last || (last.x === image.xMm && last.y === image.yMm)) return this.tool.finish();
    this.store({ xMm: last.x, yMm: last.y });
  }
}

export class ImageScaling extends ImageGesture {
  static override id = 'image_scaling';

  override onPointerMove(info: ToolPointerInfo) {
    const { image, handle } = this.start!;
    const box = boxOf(image);
    const deg = image.rotationDeg ?? 0;
    // The drag is read in the image's own frame, so a turned image scales along its sides.
    const pointer = turnAbout(info.point, imageCentre(box), -deg);
    this.show(scaledImageBox(box, handle!, pointer), deg);
  }

  override onPointerUp() {
    const last = this.last;
    if (!last) return this.tool.finish();
    this.store({ xMm: last.x, yMm: last.y, widthMm: last.w, heightMm: last.h });
  }
}

export class ImageRotating extends ImageGesture {
  static override id = 'image_rotating';

  override onPointerMove(info: ToolPointerInfo) {
    const { image, info: press } = this.start!;
    const box = boxOf(image);
    const centre = imageCentre(box);
    const travel = degreesAbout(centre, info.point) - degreesAbout(centre, press.point);
    // Steps by default; Alt turns freely.
    this.show(box, turnedImage(image.rotationDeg ?? 0, travel, !info.altKey));
  }

  override onPointerUp() {
    const last = this.last;
    if (!last || last.deg === (this.start!.image.rotationDeg ?? 0)) return this.tool.finish();
    this.store({ rotationDeg: last.deg });
  }
}
