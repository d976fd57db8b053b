// The canvas's words over its picture: the tool hint at the foot, the pick
// banner at the head and, with the select tool over several hoops, the
// legend of what dragging the layout does.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import type { ColourPickStore } from '../controls/colour-picker/colour-pick';
import type { Core } from '../engine/core';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import { contourSessionFor } from '../editor/strips/contour-session';
import { translate } from '../messages/i18n';
import { pendingPicks, pickBanner, toolHintKey } from './canvas-hints';

interface Props {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly colourPick: ColourPickStore;
  readonly frameShown: boolean;
  readonly touch: boolean;
}

export function CanvasHints({ core, editor, view, colourPick: pickStore, frameShown, touch }: Props) {
  const tool = useStore(editor, (s) => s.activeTool);
  const contour = useStore(contourSessionFor(editor), (s) => s.active);
  const colourPick = useStore(pickStore, (s) => s.pending !== null);
  const banner = pickBanner(useStore(view, useShallow(pendingPicks)));
  const hint = contour || colourPick ? null : toolHintKey(tool, frameShown, touch);
  return (
    <>
      {banner && (
        <div className={`ss-pick-banner${'error' in banner ? ' is-error' : ''}`} role="status">
          {'error' in banner ? banner.error : translate(banner.hint)}
        </div>
      )}
      {tool === 'select' && <HoopLegend core={core} editor={editor} view={view} />}
      {hint && <div className="ss-tool-hint">{translate(hint)}</div>}
    </>
  );
}

function HoopLegend({ core, editor, view }: Omit<Props, 'frameShown' | 'touch' | 'colourPick'>) {
  const project = useStore(editor, (s) => s.project);
  const multiHoop = useStore(view, (s) => s.multiHoop);
  const several = useMemo(
    () => multiHoop.enabled && core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], multiHoop).length > 1,
    [core, multiHoop, project.hoop, project.manualHoops, project.objects],
  );
  if (!several) return null;
  const manual = multiHoop.mode === 'manual';
  return (
    <div className="ss-hoop-legend">
      <span className={`ss-hoop-legend-swatch${manual ? ' is-manual' : ''}`} aria-hidden="true" />
      {translate(manual ? 'editor.hoopLegend.dragManual' : 'editor.hoopLegend.dragGrid')}
    </div>
  );
}
