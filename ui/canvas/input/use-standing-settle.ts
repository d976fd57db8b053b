// What a tool keeps standing on the canvas may lapse with any change of the
// editor or the view (a radial pick with the select tool or its selection),
// whichever tool is active.
import { useEffect } from 'react';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { type ToolContext, standingParts } from '../../tools';

export function useStandingSettle(editor: EditorStore, view: ViewStore, context: ToolContext) {
  useEffect(() => {
    const settle = () => {
      for (const part of standingParts()) part.settle?.(context);
    };
    const offEditor = editor.subscribe(settle);
    const offView = view.subscribe(settle);
    return () => {
      offEditor();
      offView();
    };
  }, [context, editor, view]);
}
