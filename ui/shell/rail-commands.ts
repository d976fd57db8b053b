// What the tool rail's shape buttons do: mirror the selection (across the
// axis the person sees in a quarter-turned view), combine the selected
// shapes, and knock out overlaps in the selection or in the one selected
// object's group. Each is one commit, reported as a toast.
import type { ActionContext } from '../window/action-context';
import { booleanNotice, knockOutNotice, type ShapeNotice } from '../editor/shapes/notices';
import type { BooleanOp } from '../engine/operations/geometry';
import { translate } from '../messages/i18n';
import type { Project } from '../model/project';

type RailContext = Pick<ActionContext, 'editor' | 'view' | 'notify'>;

function tell(context: RailContext, notice: ShapeNotice | null, ok: boolean) {
  if (!notice) return;
  const params: Record<string, string | number> = { ...notice.params };
  for (const [name, key] of Object.entries(notice.keyParams ?? {})) params[name] = translate(key);
  context.notify(ok ? 'ok' : 'err', translate(notice.key, params));
}

/** Mirrors the selection; in a view turned by an odd number of quarters the screen's axis is the other one. */
export function mirrorFromRail(context: RailContext, seen: 'horizontal' | 'vertical') {
  const odd = context.view.getState().rotationQuarters % 2 === 1;
  const direction = odd ? (seen === 'horizontal' ? 'vertical' : 'horizontal') : seen;
  context.editor.getState().mirrorSelection(direction);
}

export function combineFromRail(context: RailContext, op: BooleanOp) {
  const result = context.editor.getState().combineSelection(op);
  tell(context, booleanNotice(result, op), result.status === 'ok');
}

/** The selection when it holds two or more objects, else the whole group of the one selected object. */
export function knockOutSet(project: Project, selection: readonly string[]): string[] {
  if (selection.length !== 1) return [...selection];
  const groupId = project.objects.find((o) => o.id === selection[0])?.groupId;
  return groupId ? project.objects.filter((o) => o.groupId === groupId).map((o) => o.id) : [...selection];
}

export function knockOutFromRail(context: RailContext) {
  const { project, selection } = context.editor.getState();
  const result = context.editor.getState().knockOutObjects(knockOutSet(project, selection));
  if (result.status === 'noChange') return context.notify('ok', translate('objlist.knockoutNone'));
  tell(context, knockOutNotice(result), result.status === 'ok');
}
