// Which hint the canvas shows at its foot and which banner at its head: the
// active tool's gesture hint, and while another panel waits for a press on
// the canvas, what it waits for (or why the last press was refused).
import type { ToolName } from '../editor/store/editor-state';
import type { ViewStore } from '../editor/view-store';
import type { MessageKey } from '../messages/i18n';

const HINTED: ReadonlySet<ToolName> = new Set<ToolName>(['pen', 'node', 'measure', 'knife', 'fillAngle', 'eyedropper']);

export function toolHintKey(tool: ToolName, frameShown: boolean, touch: boolean): MessageKey | null {
  const base = HINTED.has(tool) ? `editor.hint.${tool}` : tool === 'select' && frameShown ? 'editor.hint.scale' : null;
  return base === null ? null : ((touch ? `${base}.touch` : base) as MessageKey);
}

export interface PendingPicks {
  readonly radial: boolean;
  readonly knifePath: boolean;
  readonly fillGuide: boolean;
  readonly patternMotif: boolean;
  readonly textPath: boolean;
  /** A refusal of the fill guide or the path knife, already in words. */
  readonly error: string | null;
}

export type PickBanner = { readonly error: string } | { readonly hint: MessageKey } | null;

type PickFields = Pick<
  ReturnType<ViewStore['getState']>,
  'pendingRadialPick' | 'pendingKnifePath' | 'pendingFillGuide' | 'pendingPatternMotif' | 'pendingPathBind' | 'fillGuideError' | 'knifePathError'
>;

/** The picks the view store holds as waiting. */
export function pendingPicks(v: PickFields): PendingPicks {
  return {
    radial: v.pendingRadialPick !== null,
    knifePath: v.pendingKnifePath,
    fillGuide: v.pendingFillGuide !== null,
    patternMotif: v.pendingPatternMotif !== null,
    textPath: v.pendingPathBind !== null,
    error: v.fillGuideError ?? v.knifePathError,
  };
}

export function anyPickPending(picks: PendingPicks): boolean {
  return picks.radial || picks.knifePath || picks.fillGuide || picks.patternMotif || picks.textPath;
}

export function pickBanner(picks: PendingPicks): PickBanner {
  if (!anyPickPending(picks)) return null;
  if (picks.error) return { error: picks.error };
  if (picks.radial) return { hint: 'pattern.radial.pickHint' };
  if (picks.knifePath) return { hint: 'editor.knifePath.pickHint' };
  if (picks.fillGuide) return { hint: 'fillGuide.pickHint' };
  if (picks.patternMotif) return { hint: 'editor.pattern.pickHint' };
  return { hint: 'editor.textPath.pickHint' };
}
