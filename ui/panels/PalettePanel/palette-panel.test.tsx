import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type RecordingContext, testShellContext } from '../../actions/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { type ShellContext, ShellContextValue } from '../../window/shell-context';
import { PalettePanel, ProjectPalettePanel } from './PalettePanel';
import { asksForReplacement, paletteAfter, paletteWith, replacementHelp } from './palette-rows';
import { type SwipeState, swipeKey, swipeMove } from './row-swipe';
import { templateCountKey } from './TemplateSwatches';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let context: RecordingContext & ShellContext;
beforeEach(() => {
  context = testShellContext(core);
});

function render(node: ReactElement): string {
  for (const store of [context.editor, context.view, context.plans]) {
    (store as { getInitialState: () => unknown }).getInitialState = store.getState;
  }
  return renderToStaticMarkup(<ShellContextValue.Provider value={context}>{node}</ShellContextValue.Provider>);
}

const shownIds = (html: string) => [...html.matchAll(/<li[^>]*data-color-id="([^"]+)"/g)].map((m) => m[1]);

const cornsilk: PaletteEntry = {
  id: 'catalog:sulky-40:502',
  name: 'Cornsilk',
  hex: '#efc810',
  thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' },
  catalogRef: { catalogId: 'sulky-40', entryId: '502', revision: '6b14ac50dd67' },
};

describe('the palette panel', () => {
  const mixed: PaletteEntry[] = [
    { id: 'blue', name: 'Blue', hex: '#2222cc' },
    { id: 'white', name: 'White', hex: '#ffffff' },
    { id: 'red', name: 'Red', hex: '#cc2222' },
    { id: 'black', name: 'Black', hex: '#000000' },
    { id: 'grey', name: 'Grey', hex: '#808080' },
  ];

  it.each(['project', 'defaults'] as const)('shows the %s colours sorted by colour: neutrals darkest first, then by hue', (where) => {
    const html = render(<PalettePanel palette={mixed} usedIds={new Set()} apply={() => {}} context={where} />);
    expect(shownIds(html)).toEqual(['black', 'grey', 'white', 'red', 'blue']);
  });

  it('tags used colours only in a design, and keeps templates to the defaults', () => {
    const used = new Set(['red']);
    const project = render(<PalettePanel palette={mixed} usedIds={used} apply={() => {}} context="project" />);
    const defaults = render(<PalettePanel palette={mixed} usedIds={used} apply={() => {}} context="defaults" />);
    expect(project.match(new RegExp(translate('threads.used'), 'g'))).toHaveLength(1);
    expect(defaults).not.toContain(translate('threads.used'));
    expect(project).toContain(translate('threads.addFromTemplate'));
    expect(defaults).not.toContain(translate('threads.addFromTemplate'));
    expect(defaults).toContain(translate('threads.templates'));
    expect(project).not.toContain('type="color"');
    expect(defaults).not.toContain('type="color"');
  });

  it('offers suggestions only once the design uses a colour', () => {
    const suggest = (html: string) => new RegExp(`<button[^>]*disabled=""[^>]*>${translate('threads.suggest')}`).test(html);
    expect(suggest(render(<ProjectPalettePanel />))).toBe(true);
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 10), 'blue')]);
    expect(suggest(render(<ProjectPalettePanel />))).toBe(false);
  });
});

describe('swiping a row', () => {
  const start: SwipeState = { axis: 'undecided', revealed: false };
  it.each([
    ['a wobble decides nothing', [[-5, 5]], 'undecided', false],
    ['a long move left reveals', [[-10, 1], [-40, 2]], 'horizontal', true],
    ['a short move left is not enough', [[-10, 1], [-30, 2]], 'horizontal', false],
    ['a mostly vertical move is scrolling', [[-9, 8], [-60, 8]], 'vertical', false],
    ['just above 1.3 times the vertical is horizontal', [[-14, 10], [-50, 10]], 'horizontal', true],
    ['left then back right hides again', [[-40, 0], [10, 0]], 'horizontal', true],
    ['left then far right hides', [[-40, 0], [40, 0]], 'horizontal', false],
  ] as const)('%s', (_name, moves, axis, revealed) => {
    let state = start;
    for (const [dx, dy] of moves) state = swipeMove(state, dx, dy);
    expect(state).toEqual({ axis, revealed });
  });

  it('a right swipe hides a button that was shown', () => {
    expect(swipeMove({ axis: 'undecided', revealed: true }, 40, 0).revealed).toBe(false);
  });

  it.each([
    [false, 'Delete', true],
    [true, 'Delete', true],
    [true, 'Escape', false],
    [false, 'Escape', null],
    [false, 'Enter', null],
  ] as const)('revealed %s, key %s: %s', (revealed, key, expected) => {
    expect(swipeKey(revealed, key)).toBe(expected);
  });
});

describe('removing, replacing and adding colours', () => {
  it.each([
    ['remove', false, 'project', false, 'threads.removalReplacementHelp', ['blue']],
    ['remove', true, 'project', true, 'threads.removalReplacementHelp', ['blue']],
    ['replace', true, 'project', true, 'threads.replacementHelp', ['red', 'blue']],
    ['replace', false, 'defaults', true, 'threads.defaultReplacementHelp', ['blue']],
    ['remove', false, 'defaults', false, 'threads.removalReplacementHelp', ['blue']],
  ] as const)('%s of a colour used %s in %s: asks %s, help %s, leaves %j', (action, used, where, asks, help, left) => {
    const palette = context.editor.getState().project.palette;
    expect(asksForReplacement(action, used)).toBe(asks);
    expect(replacementHelp(action, where)).toBe(help);
    expect(paletteAfter(palette, action, 'red', where).map((p) => p.id)).toEqual(left);
  });

  it('a colour three objects use goes in one undo step, its objects taking the replacement', () => {
    const { editor } = context;
    editor.getState().addObjects([1, 2, 3].map((i) => fillObject(core, `o${i}`, squarePath(i * 12, 0, 10), 'red')));
    const steps = editor.getState().past.length;
    editor.getState().applyThreadPalette(paletteAfter(editor.getState().project.palette, 'remove', 'red'), { red: 'blue' });
    expect(editor.getState().project.objects.map((o) => o.colorId)).toEqual(['blue', 'blue', 'blue']);
    expect(editor.getState().past.length).toBe(steps + 1);
  });

  it('a catalogue thread joins under its chart id with its identity, unlocked; a second time it adds nothing', () => {
    const palette = context.editor.getState().project.palette;
    const next = paletteWith(core, palette, [{ ...cornsilk, locked: true }]);
    expect(next).toHaveLength(3);
    const added = next!.at(-1)!;
    expect(added.id).toBe(cornsilk.id);
    expect(added.locked).toBeUndefined();
    expect(added.thread).toEqual(cornsilk.thread);
    expect(added.catalogRef).toEqual(cornsilk.catalogRef);
    expect(paletteWith(core, next!, [cornsilk])).toBeNull();
    context.editor.getState().applyThreadPalette(next!, {});
    expect(context.editor.getState().past).toHaveLength(1);
  });

  it('a new colour whose id the palette already holds takes a fresh id', () => {
    const palette = context.editor.getState().project.palette;
    const next = paletteWith(core, palette, [{ id: 'red', name: 'Teal', hex: '#108080' }])!;
    expect(next.map((p) => p.hex).at(-1)).toBe('#108080');
    expect(new Set(next.map((p) => p.id)).size).toBe(3);
    expect(next.find((p) => p.id === 'red')?.name).toBe('Red');
  });

  it('appending a template whose colours are all in the palette changes nothing', () => {
    const palette = context.editor.getState().project.palette;
    expect(paletteWith(core, palette, palette.map((p) => ({ ...p, id: `copy-${p.id}` })))).toBeNull();
  });
});

describe('template colour counts', () => {
  it.each([
    ['en', 1, 'threads.templateCountOne'],
    ['en', 3, 'threads.templateCount'],
    ['pl', 3, 'threads.templateCountFew'],
    ['pl', 5, 'threads.templateCount'],
    ['de', 0, 'threads.templateCount'],
  ] as const)('%s, %i colours: %s', (locale, n, key) => {
    expect(templateCountKey(n, locale)).toBe(key);
  });
});
