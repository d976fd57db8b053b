// The editor canvas over the sample design with its plan shown, for the
// end-to-end tests of the stitch picture and its screenshots: the plan is
// compiled once on the page and put in a plan store of its own, as the
// window's compile driver would.
import { createRoot } from 'react-dom/client';
import { EditorCanvas } from '../../canvas/EditorCanvas';
import { createViewStore } from '../../editor/view-store';
import { createRedworkRequestStore } from '../../editor/redwork-request';
import { createColourPickStore } from '../../controls/colour-picker/colour-pick';
import { createCalcFailureStore } from '../../preview/calc-failures';
import { testEditor, testEnv } from '../../editor/store/testing';
import { createDensityHeatStore, createPositionComparisonStore } from '../../preview/density-heat-store';
import { createPlanStore } from '../../preview/plan-store';

export async function mountCanvasSample(root: HTMLElement, projectText: string) {
  const core = await import('../../engine/core').then((facade) => facade.loadCore());
  const project = core.parseProject(projectText);
  const { editor } = testEditor(testEnv(core));
  editor.getState().loadProject(project);
  const view = createViewStore();
  // The canvas follows the page's theme, as the window's dark canvas setting would.
  view.getState().setDarkCanvas(document.documentElement.dataset.theme !== 'light');
  view.getState().setStitchView(true);
  view.getState().setLiveCalc(true);
  const plans = createPlanStore();
  const recompile = () => {
    const plan = core.compileProjectPlan(editor.getState().project);
    plans.setState({ plan, planTabId: editor.getState().activeTabId, compiling: false });
  };
  recompile();
  const heat = createDensityHeatStore();
  const comparison = createPositionComparisonStore();
  root.replaceChildren();
  Object.assign(root.style, { height: '100vh', display: 'flex', flexDirection: 'column' });
  createRoot(root).render(<EditorCanvas core={core} editor={editor} redwork={createRedworkRequestStore()} view={view} plans={plans} heat={heat} comparison={comparison} colourPick={createColourPickStore()} failures={createCalcFailureStore()} />);
  return { core, editor, view, plans, heat, recompile, comparison };
}
