import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { testShellContext } from '../../actions/testing';
import { ArrangementPreview } from '../../canvas/ArrangementPreview';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { type ArrangementStrips, createArrangementStrips } from '../../editor/strips/arrangement-strips';
import { fillObject, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { setLocale } from '../../messages/i18n';
import { type ShellContext, ShellContextValue } from '../../window/shell-context';
import { LinearStrip } from './LinearStrip';
import { SpreadStrip } from './SpreadStrip';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

let context: ShellContext;
let strips: ArrangementStrips;
const editor = () => context.editor.getState();

beforeEach(() => {
  const env = testEnv(core);
  const { editor: store, stitchFiles, tabs } = testEditor(env);
  const base = testShellContext(core);
  strips = createArrangementStrips({ editor: store, view: base.view, tabs, env });
  context = { ...base, editor: store, stitchFiles, sessions: strips };
  // A static render reads a store's first state; these renders are to show the state as it is now.
  for (const store of [strips.linear, strips.spread, context.view]) (store as { getInitialState: () => unknown }).getInitialState = store.getState;
  // Squares of 2 mm centred 10 mm either side of the hoop centre.
  editor().addObjects([fillObject(core, 'a', squarePath(-11, -1, 2)), fillObject(core, 'b', squarePath(9, -1, 2))]);
});

function render(strip: 'linear' | 'spread') {
  const project = editor().project;
  const colours = new Map(project.palette.map((p) => [p.id, p.hex]));
  return renderToStaticMarkup(
    <ShellContextValue.Provider value={context}>
      {strip === 'linear' ? <LinearStrip /> : <SpreadStrip />}
      <svg>
        <ArrangementPreview core={core} strips={strips} view={context.view} project={project} colours={colours} px={4} />
      </svg>
    </ShellContextValue.Provider>,
  );
}

const copies = (markup: string) => [...markup.matchAll(/<use [^>]*transform="translate\(([-\d.e]+) ([-\d.e]+)\)"/g)].map((m) => [Number(m[1]), Number(m[2])]);
const moves = (markup: string) =>
  [...markup.matchAll(/<g transform="translate\(([-\d.e]+) ([-\d.e]+)\)"><g data-object-id="([^"]+)"/g)].map((m) => [m[3], Number(m[1]), Number(m[2])]);
const applyDisabled = (markup: string, label: string) => new RegExp(`<button[^>]*disabled=""[^>]*>${label}<`).test(markup);

describe('the rows-and-columns strip', () => {
  beforeEach(() => editor().setSelection(['a']));

  it('stands only while open, and its counts and gaps move the copies on the canvas', () => {
    expect(render('linear')).not.toContain('linear-arrangement-strip');
    strips.linear.getState().open();
    const opened = render('linear');
    expect(opened).toContain('data-section="linear-arrangement-strip"');
    expect(opened).toContain('Positions: 2 · 4 × 2 mm');
    expect(copies(opened)).toEqual([[2, 0]]);
    strips.linear.getState().setField('countX', 3, true);
    strips.linear.getState().setField('countY', 2, true);
    // A gap being typed shows at once, before it is committed.
    strips.linear.getState().setField('gapX', 1.5, false);
    const grown = render('linear');
    expect(grown).toContain('Positions: 6 · 9 × 4 mm');
    expect(copies(grown)).toEqual([[3.5, 0], [7, 0], [0, 2], [3.5, 2], [7, 2]]);
    expect(applyDisabled(grown, 'Arrange')).toBe(false);
  });

  it.each<[string, number, number]>([
    ['too many positions', 3, 200],
    ['a single position', 1, 1],
  ])('holds Arrange back for %s', (_case, countX, countY) => {
    strips.linear.getState().open();
    strips.linear.getState().setField('countX', countX, true);
    strips.linear.getState().setField('countY', countY, true);
    const markup = render('linear');
    expect(applyDisabled(markup, 'Arrange')).toBe(true);
    expect(copies(markup)).toEqual([]);
    if (countX * countY > 500) expect(markup).toMatch(/role="alert"[^>]*>Up to 500 positions/);
  });

  it('arranges in one undo step, and Cancel leaves the design as it was', () => {
    const before = editor().project;
    strips.linear.getState().open();
    strips.linear.getState().setField('countX', 3, true);
    strips.linear.getState().close();
    expect(editor().project).toBe(before);
    expect(render('linear')).not.toContain('<use');

    strips.linear.getState().open();
    strips.linear.getState().setField('countX', 3, true);
    const steps = editor().past.length;
    strips.linear.getState().apply();
    expect(editor().project.objects.length).toBe(4);
    expect(editor().past.length).toBe(steps + 1);
    expect(render('linear')).not.toContain('linear-arrangement-strip');
    editor().undo();
    expect(editor().project.objects.map((o) => o.id)).toEqual(['a', 'b']);
  });
});

describe('the spread strip', () => {
  beforeEach(() => editor().setSelection(['a', 'b']));

  it('shows the units and moves their shapes on the canvas as the amount changes', () => {
    strips.spread.getState().open();
    const opened = render('spread');
    expect(opened).toContain('data-section="spread-strip"');
    expect(opened).toContain('Units: 2');
    expect(applyDisabled(opened, 'Spread')).toBe(true);
    expect(moves(opened)).toEqual([]);
    strips.spread.getState().setPercent(100, false);
    const spread = render('spread');
    expect(moves(spread)).toEqual([['a', -10, 0], ['b', 10, 0]]);
    expect(applyDisabled(spread, 'Spread')).toBe(false);
  });

  it('carries a symmetry axis along with the unit linked on it', () => {
    const { project } = editor();
    const axis = { id: 'ax', name: 'Axis', center: { x: -10, y: 0 }, angleDeg: 90, count: 1, visible: true, locked: false };
    context.editor.setState({
      project: {
        ...project,
        symmetryAxes: { ax: axis },
        symmetryLinks: { l: { id: 'l', axisId: 'ax', sourceIds: ['a'] } },
        objects: project.objects.map((o) => (o.id === 'a' ? { ...o, symmetry: { linkId: 'l', sourceId: 'a', variant: 0 } } : o)),
      },
    });
    strips.spread.getState().open();
    strips.spread.getState().setPercent(100, false);
    const markup = render('spread');
    expect(markup).toMatch(/data-axis="ax" transform="translate\(-10 0\)"/);
    expect(moves(markup)).toEqual([['a', -10, 0], ['b', 10, 0]]);
  });

  it('with one unit says so and leaves the amount and Spread disabled', () => {
    editor().setSelection(['a']);
    strips.spread.getState().open();
    const markup = render('spread');
    expect(markup).toContain('Select at least two objects or groups to spread.');
    expect(markup).toMatch(/<input type="range"[^>]*disabled=""/);
    expect(applyDisabled(markup, 'Spread')).toBe(true);
  });

  it('spreads in one undo step, and Cancel leaves the design as it was', () => {
    const before = editor().project;
    strips.spread.getState().open();
    strips.spread.getState().setPercent(100, true);
    strips.spread.getState().close();
    expect(editor().project).toBe(before);

    strips.spread.getState().open();
    strips.spread.getState().setPercent(100, true);
    const steps = editor().past.length;
    strips.spread.getState().apply();
    expect(editor().past.length).toBe(steps + 1);
    const left = (id: string) => Math.min(...editor().project.objects.find((o) => o.id === id)!.path.subpaths[0]!.anchors.map((a) => a.p.x));
    expect([left('a'), left('b')]).toEqual([-21, 19]);
    editor().undo();
    expect(editor().project.objects).toEqual(before.objects);
  });
});
