// The select tool: presses on objects pick them (groups whole, Shift or Ctrl
// toggling) and start a move; presses on empty canvas start a band; the
// frame's handles scale and its round handle turns the selection.
//
//   select.idle → select.brushing | select.translating | select.scaling | select.rotating → select.idle
import { FRAME_HANDLES, type FrameHandle } from '../../canvas/selection-frame';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { Brushing } from './brushing';
import { answerPick } from './picks';
import { pressObject } from './press-rules';
import { SelectOverlay } from './SelectOverlay';
import { holdsStitchSource, onlyMarks, selectionTarget } from './selection-target';
import { Rotating, Scaling } from './transforming';
import { Translating } from './translating';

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
    if (isFrameHandle(info.handle) || info.handle === 'rotate') return this.pressHandle(info);
    if (info.handle === 'move') {
      if (!info.shiftKey && !info.ctrlKey) this.startMove(info);
      return;
    }
    if (info.objectId) return this.pressObject(info, info.objectId);
    this.tool.transition('brushing', info);
  }

  private pressHandle(info: ToolPointerInfo) {
    const target = selectionTarget(this.tool.context);
    if (!target || onlyMarks(this.tool.context, target.ids)) return;
    if (info.handle === 'rotate') return void this.tool.transition('rotating', { info, target, handle: 'n' });
    if (holdsStitchSource(this.tool.context, target.ids)) return;
    this.tool.transition('scaling', { info, target, handle: info.handle });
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
  static override children = () => [Idle, Brushing, Translating, Scaling, Rotating];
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

registerTool({ id: 'select', create: createSelectTool, Overlay: SelectOverlay });
