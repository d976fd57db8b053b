// A tab change drops what a gesture held, carries the view's turn to the
// new tab and fits its hoop. Each design keeps its own hoop layout: grid or
// free hoops, and where the grid lies.
import { useEffect, useRef } from 'react';
import { useStore } from 'zustand';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { hoopFit } from '../../view/view-transform';
import type { LatestCanvas } from './pointer-events';

export interface TabChangeSetup {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly latest: LatestCanvas;
  /** Drops the pointer input in flight: queued moves, a pan and the tool's gesture. */
  readonly dropInput: () => void;
}

export function useTabChange({ editor, view, latest, dropInput }: TabChangeSetup) {
  const tabId = useStore(editor, (s) => s.activeTabId);
  const previousTab = useRef(tabId);
  useEffect(() => {
    const { multiHoopMode, multiHoopOffsetMm } = editor.getState().project;
    view.getState().setMultiHoop({ mode: multiHoopMode ?? 'grid', offsetMm: multiHoopOffsetMm ?? { x: 0, y: 0 } });
  }, [editor, tabId, view]);
  useEffect(() => {
    const from = previousTab.current;
    if (from === tabId) return;
    previousTab.current = tabId;
    dropInput();
    const state = view.getState();
    state.carryRotationToTab(from, tabId);
    const current = latest.current.size;
    if (!current) return;
    const fit = hoopFit(current, editor.getState().project.hoop, view.getState().rotationQuarters);
    state.applyFit(fit, fit.scale);
  }, [dropInput, editor, latest, tabId, view]);
}
