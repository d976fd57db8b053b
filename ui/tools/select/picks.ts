// Picks other panels ask for with a press: on an object, the path a text
// follows and the path a pattern repeats its motifs along; anywhere, the
// pivot of a radial pattern. A pick that applies ends; a text whose binding
// fails keeps the pick pending and says why.
import { type MessageKey, translate } from '../../messages/i18n';
import type { Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { ToolContext } from '../tool-context';
import type { RadialPick } from '../../editor/view-store';

const BIND_ERRORS: ReadonlySet<string> = new Set(['fonts.pathShort', 'fonts.pathUnavailable']);

function bindErrorKey(error: unknown): MessageKey {
  const key = (error as { key?: unknown } | null)?.key;
  return (typeof key === 'string' && BIND_ERRORS.has(key) ? key : 'fonts.originalSizeError') as MessageKey;
}

/** Answers a pending pick with the pressed object; true when a pick took the press. */
export function answerPick(context: ToolContext, objectId: string): boolean {
  const view = context.view.getState();
  const editor = context.editor.getState();
  const object = editor.project.objects.find((o) => o.id === objectId);
  if (!object) return false;
  const genId = view.pendingPathBind;
  if (genId !== null) {
    if (object.genId === genId) return true;
    try {
      editor.editGenerator(genId, { pathId: objectId, align: 'start', baselineOffsetMm: 0 });
      view.setPendingPathBind(null);
    } catch (error) {
      context.notify?.('err', translate(bindErrorKey(error)));
    }
    return true;
  }
  const fillId = view.pendingFillGuide;
  if (fillId !== null) {
    if (objectId !== fillId) answerFillGuide(context, fillId, object);
    return true;
  }
  const motifs = view.pendingPatternMotif;
  if (motifs !== null) {
    if (motifs.includes(objectId)) return true;
    editor.createPatternGenerator(motifs, objectId, view.rotationQuarters);
    view.setPendingPatternMotif(null);
    return true;
  }
  return false;
}

/**
 * The pressed path guides the waiting fill's rows unless it cannot: a closed,
 * too short or sharply turning curve keeps the pick waiting and says why; a
 * curve merely tighter than the rows' reach is taken.
 */
function answerFillGuide(context: ToolContext, fillId: string, guide: DesignObject): void {
  const view = context.view.getState();
  const editor = context.editor.getState();
  const fill = editor.project.objects.find((o) => o.id === fillId);
  if (!fill) return view.setPendingFillGuide(null);
  const report = context.core.guideFitCheck(fill.path, guide.path);
  if (report && report.kind !== 'tight') {
    view.setFillGuideError(report.kind === 'corner' ? translate('fillGuide.errCorner', { deg: Math.round(report.angleDeg) }) : translate(report.kind === 'closed' ? 'fillGuide.errClosed' : 'fillGuide.errShort'));
    return;
  }
  editor.bindFillGuide(fillId, guide.id);
  view.setPendingFillGuide(null);
}

function radialPickOf(pick: RadialPick | null): RadialPick | null {
  return pick && (Array.isArray(pick.ids) || typeof pick.genId === 'string') ? pick : null;
}

/** Answers a pending radial pivot pick with the pressed design point; true when one was pending. */
export function answerRadialPick(context: ToolContext, point: Point): boolean {
  const view = context.view.getState();
  const pick = radialPickOf(view.pendingRadialPick);
  if (!pick) return false;
  const editor = context.editor.getState();
  if (pick.ids) editor.createRadialPattern(pick.ids, point);
  else if (pick.genId) {
    const radial = editor.project.generators?.[pick.genId]?.radial;
    editor.editGenerator(pick.genId, { radial: { ...(radial as object | undefined), pivot: { x: point.x, y: point.y } } });
  }
  view.setPendingRadialPick(null);
  return true;
}

/** A radial pick lapses once the select tool is left or the selection no longer holds what it was for. */
export function radialPickLapsed(context: ToolContext): boolean {
  const pick = radialPickOf(context.view.getState().pendingRadialPick);
  if (!pick) return false;
  const { activeTool, selection, project } = context.editor.getState();
  if (activeTool !== 'select') return true;
  const chosen = new Set(selection);
  const wanted = pick.ids ?? project.objects.filter((o) => o.genId === pick.genId).map((o) => o.id);
  return wanted.length === 0 || !wanted.every((id) => chosen.has(id));
}

/** Drops a radial pick that has lapsed. */
export function settleRadialPick(context: ToolContext): void {
  if (radialPickLapsed(context)) context.view.getState().setPendingRadialPick(null);
}
