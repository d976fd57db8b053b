// The window shell's context over the window's documents (the page's core,
// the editor and stitch-file tabs, the session storage, the save client, the
// design exports), made once. The shell's store exists from the start, so the
// toasts of the session restore have somewhere to go before the editor stands.
import { createArrangementStrips } from '../editor/strips/arrangement-strips';
import { contourSessionFor } from '../editor/strips/contour-session';
import { editorEnv } from '../editor/store/editor-env';
import { createPlanStore } from '../preview/plan-store';
import { createDesignCheckStore } from '../preview/design-checks';
import { shellContext } from '../shell/WindowShell';
import type { ShellContext } from '../window/shell-context';
import { createShellStore } from '../window/shell-store';
import { connectWindow, documentSession } from './document-session';

export const windowShell = createShellStore();

connectWindow({
  notify: (kind, text) => windowShell.getState().notify(kind, text),
  askDesignName: () => windowShell.getState().askDesignName(),
  askExport: (question) => windowShell.getState().askExport(question),
});

let started: Promise<ShellContext> | undefined;

export function startEditor(): Promise<ShellContext> {
  started ??= documentSession().then(
    (documents) => {
      const { view } = documents;
      // The arrangement strips and the appliqué contour tool exclude one another.
      const endContourTool = () => contourSessionFor(documents.editor).getState().stop();
      const strips = createArrangementStrips({ editor: documents.editor, view, tabs: documents.tabs, env: editorEnv(documents.core), endContourTool });
      contourSessionFor(documents.editor, [strips.linear, strips.spread]);
      return shellContext({
        core: documents.core,
        editor: documents.editor,
        stitchFiles: documents.stitchFiles,
        storage: documents.storage,
        view,
        redwork: documents.redwork,
        shell: windowShell,
        sessions: strips,
        plans: createPlanStore(),
        checks: createDesignCheckStore(),
        heat: documents.heat,
        comparison: documents.comparison,
        colourPick: documents.colourPick,
        failures: documents.failures,
        exportPhase: documents.exportPhase,
        jefNotice: documents.jefNotice,
        save: (mode) => void documents.saves.saveFront(mode),
        // The Export menu's formats belong to the tab in front: a stitch file, else the design.
        exportDesign: (request) =>
          void (documents.stitchFiles.getState().activeId !== null ? documents.stitchExports.run(request) : documents.exports.run(request)),
      });
    },
    (error: unknown) => {
      started = undefined; // a retry may load the module again
      throw error;
    },
  );
  return started;
}
