// Dragging an in-the-hoop object's handles: an opening's start or end
// changes its length and its centre moves it along its ring; an attachment
// point follows the nearest place on any ring. The working record is drawn
// while the drag runs and stored with one `updateParams` on release, only
// if the object was not changed meanwhile.
import type { IthHandle } from '../../view/ith-handles';
import type { DesignObject } from '../../model/project';
import type { IthParams } from '../../model/stitch-params';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { SelectTool } from './select-tool';

export interface IthDragStart {
  readonly info: ToolPointerInfo;
  readonly objectId: string;
  readonly handle: IthHandle;
}

interface Drag extends IthDragStart {
  readonly object: DesignObject;
  readonly params: IthParams;
}

export class IthDragging extends StateNode {
  static override id = 'ith_dragging';
  private drag: Drag | null = null;
  private working: IthParams | null = null;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  private dragged(): DesignObject | undefined {
    return this.tool.context.editor.getState().project.objects.find((o) => o.id === this.drag?.objectId);
  }

  override onEnter(start: IthDragStart) {
    this.working = null;
    const object = this.tool.context.editor.getState().project.objects.find((o) => o.id === start.objectId);
    if (!object || object.locked || object.params.mode !== 'ith') {
      this.drag = null;
      return void this.tool.finish();
    }
    this.drag = { ...start, object, params: object.params };
  }

  override onPointerMove(info: ToolPointerInfo) {
    const drag = this.drag;
    if (!drag) return;
    const now = this.dragged();
    // An edit that lands while the handle is held wins; the drag is dropped.
    if (now?.params !== drag.object.params || now.path !== drag.object.path) return this.tool.finish();
    const next = this.moved(drag, info);
    if (!next) return;
    this.working = next;
    this.tool.context.gesture.getState().set({ ithWorking: { objectId: drag.objectId, params: next } });
  }

  private moved(drag: Drag, info: ToolPointerInfo): IthParams | null {
    const { core } = this.tool.context;
    const params = this.working ?? drag.params;
    const { handle } = drag;
    if (handle.kind === 'opening') {
      const opening = params.openings[handle.index];
      const place = opening && core.ithRingPlace(drag.object.path, info.point, opening.ring);
      if (!opening || !place) return null;
      const moved = core.moveOpeningEdge(opening, handle.edge, place.position, place.ringLengthMm);
      return { ...params, openings: params.openings.map((o, i) => (i === handle.index ? moved : o)) };
    }
    const attachment = params.attachments?.[handle.index];
    const place = attachment && core.ithRingPlace(drag.object.path, info.point, null);
    if (!attachment || !place) return null;
    const attachments = params.attachments!.map((a, i) => (i === handle.index ? { ...a, position: place.point } : a));
    return { ...params, attachments };
  }

  override onPointerUp() {
    const drag = this.drag;
    const working = this.working;
    const now = this.dragged();
    this.tool.finish();
    if (!drag || !working || now?.params !== drag.object.params || now.path !== drag.object.path) return;
    if (JSON.stringify(working) === JSON.stringify(drag.params)) return;
    this.tool.context.editor.getState().updateParams(drag.objectId, working);
  }

  override onCancel() {
    this.tool.finish();
  }
}
