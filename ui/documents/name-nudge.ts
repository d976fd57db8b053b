// The name nudge of one window: a design still called "Neues Design" is
// offered a name before its first save or export. Skipping it once, on
// either road, silences it for both until the page is reloaded.
//
//   const nudge = createNameNudge(target, askDesignName);
//   if (nudge.applies()) await nudge.ask();
import type { DocumentWindow } from '../window/document-window';

/** The name of a new design that nobody named yet. */
export const UNNAMED_DESIGN = 'Neues Design';

export interface NameNudge {
  /** Whether the front design would be asked for a name now. */
  applies(): boolean;
  /** Asks; a typed name becomes the design's name, a skip silences the nudge. */
  ask(): Promise<void>;
}

export function createNameNudge(
  target: Pick<DocumentWindow, 'editor' | 'stitchFiles'>,
  askDesignName: () => Promise<string | null>,
): NameNudge {
  let skipped = false;
  return {
    applies: () =>
      !skipped &&
      target.stitchFiles.getState().activeId === null &&
      target.editor.getState().project.designName.trim() === UNNAMED_DESIGN,
    async ask() {
      const trimmed = (await askDesignName())?.trim() ?? '';
      if (trimmed !== '') target.editor.getState().setDesignName(trimmed);
      else skipped = true;
    },
  };
}
