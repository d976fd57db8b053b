import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { type RecordingContext, testActionContext } from '../actions/testing';
import { fillObject, squarePath } from '../editor/store/testing';
import { translate } from '../messages/i18n';
import { createPlanStore } from '../preview/plan-store';
import { createDensityHeatStore, createPositionComparisonStore } from '../preview/density-heat-store';
import { createColourPickStore } from '../controls/colour-picker/colour-pick';
import { createCalcFailureStore } from '../preview/calc-failures';
import { type ShellContext, ShellContextValue } from '../window/shell-context';
import { createShellStore } from '../window/shell-store';
import { type CountSource, StatusBar } from './StatusBar';
import { createExportPhaseStore } from '../window/export-phase';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let context: RecordingContext & ShellContext;
beforeEach(() => {
  context = { ...testActionContext(core), shell: createShellStore(), plans: createPlanStore(), heat: createDensityHeatStore(), comparison: createPositionComparisonStore(), colourPick: createColourPickStore(), failures: createCalcFailureStore(), exportPhase: createExportPhaseStore() };
});

const pending: CountSource = () => ({ key: 'k', job: () => ({ promise: new Promise(() => {}), release: () => {} }) });
function render(): string {
  for (const store of [context.editor, context.view, context.plans]) {
    (store as { getInitialState: () => unknown }).getInitialState = store.getState;
  }
  return renderToStaticMarkup(
    <ShellContextValue.Provider value={context}>
      <StatusBar core={core} counts={pending} />
    </ShellContextValue.Provider>,
  );
}

describe('the status bar over several hoop positions', () => {
  // Two squares far apart in a 100 × 100 mm hoop, and a band 150 mm wide that no position holds.
  beforeEach(() => {
    context.editor.getState().addObjects([
      fillObject(core, 'w', squarePath(-120, -20, 40)),
      fillObject(core, 'e', squarePath(80, -20, 40)),
      { ...fillObject(core, 'band', squarePath(-75, 30, 10)), path: { subpaths: [{ closed: true, anchors: [[-75, 30], [75, 30], [75, 40], [-75, 40]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false })) }] } },
    ]);
  });

  it('names the objects that will be cut instead of calling the design too large', () => {
    context.view.getState().setMultiHoop({ enabled: true, mode: 'grid' });
    const html = render();
    expect(html).toContain(translate('status.willCut', { n: '1' }));
    expect(html).toContain(translate('props.multiHoopOversized', { n: '1' }));
    expect(html).not.toContain(translate('status.tooLarge'));
  });

  it('without re-hooping the design is simply too large for its hoop', () => {
    context.view.getState().setMultiHoop({ enabled: false });
    const html = render();
    expect(html).toContain(translate('status.tooLarge'));
    expect(html).not.toContain(translate('status.willCut', { n: '1' }));
  });
});

describe('the status bar with position compensation', () => {
  it.each([
    [true, true, false],
    [false, true, true],
    [true, false, true],
  ])('with stitch view %s and live calculation %s says the result is hidden: %s', (stitchView, liveCalc, hidden) => {
    context.editor.getState().setPositionCompensation({ enabled: true });
    context.view.getState().setStitchView(stitchView);
    context.view.getState().setLiveCalc(liveCalc);
    expect(render().includes(translate('position.statusHidden'))).toBe(hidden);
  });
});
