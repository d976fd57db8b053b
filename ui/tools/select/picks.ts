// Picks other panels ask for with a press on an object: the path a text
// follows and the path a pattern repeats its motifs along. A pick that
// applies ends; a text whose binding fails keeps the pick pending and says why.
import { type MessageKey, translate } from '../../messages/i18n';
import type { ToolContext } from '../tool-context';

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
  const motifs = view.pendingPatternMotif;
  if (motifs !== null) {
    if (motifs.includes(objectId)) return true;
    editor.createPatternGenerator(motifs, objectId, view.rotationQuarters);
    view.setPendingPatternMotif(null);
    return true;
  }
  return false;
}
