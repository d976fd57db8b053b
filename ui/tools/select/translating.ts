// A move of the selection: it waits for 5 px of travel, snaps the box
// centre by the axis magnet and the box to the alignment guides of what stays
// (registration marks to the hoop seams), keeps to the editor's move limit, and on
// release translates the selection, or copies it there when Alt is down.
// Mirrored counterparts of moved symmetry members move along in the picture.
import { symmetricMotion } from '../../view/symmetric-motion';
import { Snapping, snapPoint } from '../../view/view-transform';
import type { Point } from '../../model/path';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { SelectTool } from './select-tool';
import type { Guide } from '../../engine/operations/snapping';
import { AlignmentSnapper, MoveKind } from '../../view/alignment-snap';
import { snapToSeams } from './hoop-layout';
import { type SelectionTarget, boxCentre, clampedMove, onlyMarks } from './selection-target';

const MOVE_START_PX = 5;

export interface TranslateStart {
  readonly info: ToolPointerInfo;
  readonly target: SelectionTarget;
  readonly tapToSelectId?: string;
}

export class Translating extends StateNode {
  static override id = 'translating';
  private start: TranslateStart | null = null;
  private moving = false;
  private last: Point | null = null;
  private snapper: AlignmentSnapper | null = null;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: TranslateStart) {
    this.start = start;
    this.moving = false;
    this.last = null;
    this.snapper = new AlignmentSnapper(this.tool.context, start.target.ids);
  }

  override onPointerMove(info: ToolPointerInfo) {
    const start = this.start!;
    const from = start.info.canvasPoint;
    if (!this.moving && Math.hypot(info.canvasPoint.x - from.x, info.canvasPoint.y - from.y) < MOVE_START_PX) return;
    this.moving = true;
    const { context } = this.tool;
    const centre = boxCentre(start.target.box);
    const raw = { x: info.point.x - start.info.point.x, y: info.point.y - start.info.point.y };
    const snapping = context.view.getState().snapEnabled ? Snapping.On : Snapping.Off;
    const magnet = snapPoint({ x: centre.x + raw.x, y: centre.y + raw.y }, snapping);
    let delta = { x: magnet.x - centre.x, y: magnet.y - centre.y };
    let guides: readonly Guide[] = [];
    if (snapping === Snapping.On) {
      const seams = onlyMarks(context, start.target.ids) ? snapToSeams(context, magnet) : null;
      if (seams) {
        delta = { x: seams.centre.x - centre.x, y: seams.centre.y - centre.y };
        guides = seams.guides;
      } else {
        ({ delta, guides } = this.snapper!.move(start.target.box, delta, info.altKey ? MoveKind.Copy : MoveKind.Move));
      }
    }
    this.last = clampedMove(context, start.target, delta);
    // A copy (Alt) leaves the originals, and so their counterparts, where they are.
    const motions = info.altKey
      ? new Map()
      : symmetricMotion(context.core, context.editor.getState().project, new Set(start.target.ids), [1, 0, 0, 1, this.last.x, this.last.y]).motions;
    context.gesture.getState().set({ transform: { kind: 'move', dx: this.last.x, dy: this.last.y, alt: info.altKey }, guides, motions });
  }

  override onPointerUp(info: ToolPointerInfo) {
    const state = this.tool.context.editor.getState();
    const move = this.last;
    const tapId = this.start?.tapToSelectId;
    this.tool.finish();
    if (move && (move.x !== 0 || move.y !== 0)) {
      if (info.altKey) state.duplicateSelectionAt(move.x, move.y);
      else state.translateSelection(move.x, move.y);
    } else if (tapId) {
      state.setSelection([tapId]);
    }
  }

  override onCancel() {
    this.tool.finish();
  }
}
