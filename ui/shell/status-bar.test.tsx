import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { type RecordingContext, testShellContext } from '../actions/testing';
import { fillObject, squarePath } from '../editor/store/testing';
import { formatInteger, formatNumber, translate } from '../messages/i18n';
import { type ShellContext, ShellContextValue } from '../window/shell-context';
import { type CountSource, StatusBar } from './StatusBar';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let context: RecordingContext & ShellContext;
beforeEach(() => {
  context = testShellContext(core);
});

const pending: CountSource = () => ({ key: 'k', job: () => ({ promise: new Promise(() => {}), release: () => {} }) });
function render(): string {
  for (const store of [context.editor, context.view, context.plans, context.stitchFiles]) {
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

describe('the status bar’s stitch count', () => {
  // Two colours far apart: the plan ties off, trims and changes colour between them.
  beforeEach(() => {
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(-40, -40, 12), 'red'), fillObject(core, 'b', squarePath(25, 25, 12), 'blue')]);
    context.editor.getState().setSelection([]);
  });
  const stitchesShown = (html: string) => new RegExp(`${translate('status.stitches')}</span> ([^<]+)<`).exec(html)?.[1];
  const showPlanOf = (project = context.editor.getState().project) => {
    const plan = core.compileProjectPlan(project, { tieStitches: true });
    context.plans.setState({ plan, planTabId: context.editor.getState().activeTabId, planProject: project, compiling: false, error: false, frames: [] });
    return plan;
  };

  it('of the whole design is the compiled plan’s, the count of the preview and the exported files', () => {
    const plan = showPlanOf();
    expect([plan.stats.trimCount > 0, plan.stats.colorChanges > 0]).toEqual([true, true]);
    expect(stitchesShown(render())).toBe(formatInteger(plan.stats.stitchCount));
  });

  it.each<[string, string, () => void]>([
    ['a plan of the design before the last edit', '…', () => (showPlanOf(), context.editor.getState().setDesignName('Edited'))],
    ['a plan that failed', '—', () => context.plans.setState({ plan: null, error: true })],
    ['a selection, counted object by object', '…', () => (showPlanOf(), context.editor.getState().setSelection(['a']))],
    ['several hoop positions, counted object by object', '…', () => {
      context.editor.getState().addObjects([fillObject(core, 'far', squarePath(150, 0, 12))]);
      context.editor.getState().setSelection([]);
      showPlanOf();
      context.view.getState().setMultiHoop({ enabled: true, mode: 'grid' });
    }],
  ])('with %s shows %s', (_, shown, prepare) => {
    prepare();
    expect(stitchesShown(render())).toBe(shown);
  });
});

describe('the status bar of a stitch-file tab', () => {
  type Cmd = 'stitch' | 'jump';
  const at = (cmd: Cmd, x: number, y: number) => ({ x, y, cmd });
  // A: 12 × 6 mm of four stitches after the jump in from far away; B: hidden; C: 2 × 2 mm of three stitches.
  const blocks = [
    { id: 'A', color: { id: 'r', name: 'Red', hex: '#d03030' }, stitches: [at('jump', 80, 80), at('stitch', 0, 0), at('stitch', 12, 0), at('stitch', 12, 6), at('stitch', 0, 6)] },
    { id: 'B', color: { id: 'g', name: 'Green', hex: '#30a030' }, hidden: true as const, stitches: [at('stitch', -50, -50), at('stitch', 50, 50)] },
    { id: 'C', color: { id: 'b', name: 'Blue', hex: '#3030d0' }, stitches: [at('stitch', 20, 20), at('jump', 30, 30), at('stitch', 21, 21), at('stitch', 22, 22)] },
  ];
  beforeEach(() => {
    // The design tab behind has objects of its own, which the bar must not show.
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(-40, -40, 12))]);
    context.stitchFiles.getState().openPlan('rows.dst', 'dst', blocks);
  });
  const item = (html: string, label: string) => new RegExp(`${label}</span> ([^<]+)<`).exec(html)?.[1];
  const mm = (w: number, h: number) => `${formatNumber(w, 1)} × ${formatNumber(h, 1)} ${translate('common.mm')}`;

  it.each<[string, string[], string, number, string]>([
    ['nothing selected', [], '—', 7, translate('status.visibleBlockStitches')],
    ['one block selected', ['C'], mm(2, 2), 3, translate('status.selectionStitches')],
    ['two blocks selected', ['A', 'C'], mm(22, 22), 7, translate('status.selectionStitches')],
    ['only a hidden block selected', ['B'], '—', 0, translate('status.selectionStitches')],
  ])('with %s shows the file’s own blocks', (_, selected, selection, stitches, title) => {
    context.stitchFiles.getState().setSelection(selected);
    const html = render();
    expect(item(html, translate('status.selection'))).toBe(selection);
    expect(item(html, translate('status.stitches'))).toBe(formatInteger(stitches));
    expect(html).toContain(`title="${title}"`);
    // The shown blocks, their jumps left out; the hidden block counts only among the blocks.
    expect(item(html, translate('status.design'))).toBe(`${mm(22, 22)} · ${translate('status.blocks', { n: '3' })}`);
    expect(html).not.toContain(translate('status.oneObject'));
  });

  it('counts one block in the singular and shows no size without stitches', () => {
    context.stitchFiles.getState().openPlan('empty.dst', 'dst', [{ id: 'E', color: blocks[0]!.color, stitches: [at('jump', 1, 1)] }]);
    expect(item(render(), translate('status.design'))).toBe(`— · ${translate('status.oneBlock')}`);
  });
});
