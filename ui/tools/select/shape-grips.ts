// The parameter grips of a selected parametric shape: which object shows
// them, and the drag of one grip. Each frame rebuilds the shape from its
// record with the new value as a preview; the release writes the value
// through the shape's generator in one commit.
import type { Core } from '../../engine/core';
import type { ShapeGrip, ShapeSpec } from '../../engine/operations/files';
import { translate, translateDynamic } from '../../messages/i18n';
import type { Point } from '../../model/path';
import type { Project } from '../../model/project';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import type { SelectTool } from './select-tool';

/** A shape grip's handle is 'shape:' and the parameter key. */
export const SHAPE_HANDLE = 'shape:';

export interface ShapeGripTarget {
  readonly genId: string;
  readonly objId: string;
  readonly spec: ShapeSpec;
}

/** The one selected, visible and unlocked object of a shape generator, while the grips are not locked. */
export function shapeGripTarget(project: Project, selection: readonly string[], gripsLocked: boolean): ShapeGripTarget | null {
  if (gripsLocked || selection.length !== 1) return null;
  const object = project.objects.find((o) => o.id === selection[0]);
  if (!object || !object.visible || object.locked || !object.genId) return null;
  const spec = project.generators?.[object.genId];
  if (spec?.kind !== 'shape') return null;
  return { genId: object.genId, objId: object.id, spec: spec as unknown as ShapeSpec };
}

const DEGREE_KEYS = new Set(['sweep', 'leftAngle', 'rightAngle']);

/** What the hint beside the pointer says: the grip's name and its value in degrees or percent. */
export function gripHint(label: string, key: string, value: number): string {
  const shown = DEGREE_KEYS.has(key) ? `${Math.round(value)}°` : `${Math.round(value * 100)} %`;
  return translate('shape.gripHint', { label: translateDynamic(label), value: shown });
}

/** The record with one parameter set: what the drag previews and commits. */
export function withParam(spec: ShapeSpec, key: string, value: number): ShapeSpec {
  return { ...spec, params: { ...spec.params, [key]: value } };
}

/** The grip nearest to the point, among the target's. */
export function nearestGrip(grips: readonly ShapeGrip[], p: Point): ShapeGrip | null {
  let best: ShapeGrip | null = null;
  for (const grip of grips) {
    if (!best || Math.hypot(grip.p.x - p.x, grip.p.y - p.y) < Math.hypot(best.p.x - p.x, best.p.y - p.y)) best = grip;
  }
  return best;
}

export interface ShapeGripStart {
  readonly info: ToolPointerInfo;
  readonly target: ShapeGripTarget;
  readonly grip: ShapeGrip;
}

/** Starts the drag of the pressed grip, or of a nearer one; null when the selection shows no grips. */
export function pressShapeGrip(context: ToolContext, info: ToolPointerInfo): ShapeGripStart | null {
  const { project, selection } = context.editor.getState();
  const target = shapeGripTarget(project, selection, context.view.getState().shapeGripsLocked);
  if (!target) return null;
  const grip = nearestGrip(context.core.shapeSpecHandles(target.spec), info.point);
  return grip ? { info, target, grip } : null;
}

function storedOrDefault(core: Core, spec: ShapeSpec, key: string): number | undefined {
  return spec.params[key] ?? core.shapeParams(spec.shape, spec.box).find((p) => p.key === key)?.default;
}

function preview(core: Core, target: ShapeGripTarget, spec: ShapeSpec) {
  return new Map([[target.objId, core.shapePath(spec)]]);
}

export class ShapeGripDragging extends StateNode {
  static override id = 'shape_dragging';
  private start: ShapeGripStart | null = null;
  private offset: Point = { x: 0, y: 0 };
  private last: number | null = null;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: ShapeGripStart) {
    this.start = start;
    // The grip keeps its distance to the pointer, so it does not jump on the first move.
    this.offset = { x: start.info.point.x - start.grip.p.x, y: start.info.point.y - start.grip.p.y };
    this.last = null;
    this.tool.context.gesture.getState().set({ shapeGrip: { objId: start.target.objId, spec: start.target.spec, key: start.grip.key } });
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { context } = this.tool;
    if (context.view.getState().shapeGripsLocked) return this.tool.finish();
    const { target, grip } = this.start!;
    const pointer = { x: info.point.x - this.offset.x, y: info.point.y - this.offset.y };
    // The last value decides which turn an angle lies in, so a sweep dragged past the top goes on.
    const current = this.last === null ? target.spec : withParam(target.spec, grip.key, this.last);
    const value = context.core.shapeSpecParamFromHandle(current, grip.key, pointer);
    if (value === null) return;
    this.last = value;
    const spec = withParam(target.spec, grip.key, value);
    context.gesture.getState().set({
      shapeGrip: { objId: target.objId, spec, key: grip.key },
      drafts: preview(context.core, target, spec),
      sizeHint: { x: info.point.x, y: info.point.y, text: gripHint(grip.label, grip.key, value) },
    });
  }

  override onPointerUp() {
    const { context } = this.tool;
    const value = this.last;
    const { target, grip } = this.start!;
    this.tool.finish();
    if (value === null || context.view.getState().shapeGripsLocked) return;
    if (value === storedOrDefault(context.core, target.spec, grip.key)) return;
    context.editor.getState().editGenerator(target.genId, { params: { ...target.spec.params, [grip.key]: value } });
  }

  override onCancel() {
    this.tool.finish();
  }
}
