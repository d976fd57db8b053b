// Fits the stores ask for: the editor's fit request fits everything, and
// "Select object" in the failure panel brings the object into view.
import { useEffect, useRef } from 'react';
import { useStore } from 'zustand';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import type { CalcFailureStore } from '../../preview/calc-failures';
import { keepInView } from '../../view/view-transform';
import type { LatestCanvas } from './pointer-events';

export function useFitRequests(editor: EditorStore, view: ViewStore, failures: CalcFailureStore, latest: LatestCanvas, fitEverything: () => void) {
  const fitRequest = useStore(editor, (s) => s.fitRequest);
  const seenFitRequest = useRef(fitRequest);
  useEffect(() => {
    if (seenFitRequest.current === fitRequest) return;
    seenFitRequest.current = fitRequest;
    fitEverything();
  }, [fitEverything, fitRequest]);

  const reveal = useStore(failures, (s) => s.reveal);
  useEffect(() => {
    const current = latest.current.size;
    const box = reveal ? latest.current.boxes.get(reveal.objectId) : undefined;
    if (!reveal || !current || !box || reveal.tabId !== editor.getState().activeTabId) return;
    const state = view.getState();
    const centre = { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 };
    const turned = state.rotationQuarters % 2 === 1 ? { width: current.height, height: current.width } : current;
    state.setViewport(keepInView(state.viewport, turned, centre), true);
  }, [editor, latest, reveal, view]);
}
