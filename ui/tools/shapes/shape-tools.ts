// Line, rectangle, ellipse and the shapes of the shape table: one drag from
// the press to the release. A drag that never reached 0.5 mm creates nothing
// and keeps the tool; a valid one adds the object and returns to select.
import type { Path, Point } from '../../model/path';
import type { ShapeBox, ShapeName } from '../../engine/operations/files';
import type { ToolName } from '../../editor/store/editor-state';
import { Outline } from '../../editor/edits/drawing';
import { constrainAngle } from '../../view/view-transform';
import { MIN_DRAWN_MM, copiesAxisId, copyTransforms, magnet } from '../drawing';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { AspectLock, BoxOrigin, dragBox } from './drag-box';
import { DrawPreviewOverlay } from './DrawPreviewOverlay';

type DragKind = 'line' | 'rect' | 'ellipse' | 'shape';

interface Drag {
  readonly start: Point;
  lastPath: Path | null;
  lastBox: ShapeBox | null;
}

const corner = (p: Point) => ({ p, hIn: null, hOut: null, smooth: false });

export class DragShapeTool extends StateNode {
  static override id = 'draw';
  private drag: Drag | null = null;

  constructor(
    private readonly context: ToolContext,
    private readonly kind: DragKind,
  ) {
    super();
  }

  override onPointerDown(info: ToolPointerInfo) {
    this.drag = { start: magnet(this.context, info.point), lastPath: null, lastBox: null };
    this.context.gesture.getState().set({ copies: copyTransforms(this.context) });
  }

  override onPointerMove(info: ToolPointerInfo) {
    const drag = this.drag;
    if (!drag) return;
    if (this.kind === 'line') {
      const end = info.shiftKey ? constrainAngle(drag.start, info.point) : magnet(this.context, info.point);
      const long = Math.hypot(end.x - drag.start.x, end.y - drag.start.y) >= MIN_DRAWN_MM;
      drag.lastPath = long ? { subpaths: [{ closed: false, anchors: [corner(drag.start), corner(end)] }] } : null;
    } else {
      const end = info.shiftKey ? info.point : magnet(this.context, info.point);
      const aspect = this.kind === 'shape' ? this.context.core.shapeRatio(this.shapeName()) : 1;
      const box = dragBox(drag.start, end, info.shiftKey ? AspectLock.Kept : AspectLock.Free, info.altKey ? BoxOrigin.Centre : BoxOrigin.Corner, aspect);
      const big = box !== null && box.w >= MIN_DRAWN_MM && box.h >= MIN_DRAWN_MM;
      drag.lastBox = big ? box : null;
      drag.lastPath = big ? this.context.core.buildShape(this.kind === 'shape' ? this.shapeName() : this.kind, box) : null;
    }
    this.context.gesture.getState().set({ drawPreview: drag.lastPath ? { kind: this.kind, path: drag.lastPath } : null });
  }

  override onPointerUp(info: ToolPointerInfo) {
    this.onPointerMove(info);
    const drag = this.drag;
    this.clear();
    if (!drag?.lastPath) return;
    const editor = this.context.editor.getState();
    const drawColor = this.context.view.getState().freehandColorId;
    const symmetryId = copiesAxisId(this.context);
    if (this.kind === 'shape' && drag.lastBox) {
      editor.addDrawnShape({ shape: this.shapeName(), box: drag.lastBox, drawColor, symmetryId });
    } else if (this.kind !== 'shape') {
      const outline = this.kind === 'line' ? Outline.Open : Outline.Closed;
      editor.addDrawnPath({ kind: this.kind, path: drag.lastPath, outline, drawColor, symmetryId });
    }
    editor.setTool('select');
  }

  override onCancel() {
    this.clear();
  }

  private clear() {
    this.drag = null;
    this.context.gesture.getState().set({ drawPreview: null, copies: [] });
  }

  private shapeName(): ShapeName {
    return this.context.view.getState().shapeId as ShapeName;
  }
}

for (const kind of ['line', 'rect', 'ellipse', 'shape'] as const satisfies readonly (DragKind & ToolName)[]) {
  registerTool({ id: kind, create: (context) => new DragShapeTool(context, kind), Overlay: DrawPreviewOverlay });
}
