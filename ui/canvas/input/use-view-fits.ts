// The view's fits on request: everything (the hoop and every object), the
// selection, and a quarter turn that fits the hoop again.
import { useCallback } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { boxOfIds, selectedUnlockedIds } from '../../view/canvas-geometry';
import { designFit, hoopFit, selectionFit, turnedCounterClockwise } from '../../view/view-transform';
import type { LatestCanvas } from './pointer-events';

export function useViewFits(editor: EditorStore, view: ViewStore, latest: LatestCanvas) {
  const fitEverything = useCallback(() => {
    const current = latest.current.size;
    if (!current) return;
    const state = view.getState();
    const { project } = editor.getState();
    const all = boxOfIds(latest.current.boxes, project.objects.map((o) => o.id));
    state.takeFit(designFit(current, project.hoop, state.rotationQuarters, null, all));
  }, [editor, latest, view]);

  const zoomToSelection = useCallback(() => {
    const current = latest.current.size;
    const { project, selection } = editor.getState();
    const box = boxOfIds(latest.current.boxes, selectedUnlockedIds(project, selection));
    if (!current || !box) return;
    const state = view.getState();
    state.setViewport(selectionFit(current, state.rotationQuarters, state.fitScale, box), true);
  }, [editor, latest, view]);

  const rotateView = useCallback(() => {
    const current = latest.current.size;
    const state = view.getState();
    const quarters = turnedCounterClockwise(state.rotationQuarters);
    state.setRotationQuarters(quarters);
    if (!current) return;
    const fit = hoopFit(current, editor.getState().project.hoop, quarters);
    state.applyFit(fit, fit.scale);
  }, [editor, latest, view]);

  return { fitEverything, zoomToSelection, rotateView };
}

export type ViewFits = ReturnType<typeof useViewFits>;
