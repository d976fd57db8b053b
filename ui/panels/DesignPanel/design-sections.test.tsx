import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { type RecordingContext, testShellContext } from '../../actions/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { translate } from '../../messages/i18n';
import type { BackgroundImage } from '../../model/project';
import { type ShellContext, ShellContextValue } from '../../window/shell-context';
import { PropertiesPanel } from '../Properties/PropertiesPanel';
import { normalizedTurn, opacityPercent, resizedTo } from './background-image';
import { ProjectPalettePanel } from '../PalettePanel/PalettePanel';
import { paletteAfter, paletteRowLabel, rowActions } from '../PalettePanel/palette-rows';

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

const IMAGE: BackgroundImage = { dataUrl: 'data:image/png;base64,', xMm: -20, yMm: -10, widthMm: 40, heightMm: 20, opacity: 0.5, visible: true };

describe('the background picture section', () => {
  it.each([
    [0, 0],
    [-90, 270],
    [359 + 90, 89],
    [360, 0],
    [-725, 355],
    [12.4, 12],
    [Number.NaN, 0],
  ])('turns %s° into %s°', (deg, expected) => {
    expect(normalizedTurn(deg)).toBe(expected);
  });

  it('a new width keeps the proportions, also of a picture without any', () => {
    expect(resizedTo(IMAGE, 100)).toEqual({ widthMm: 100, heightMm: 50 });
    expect(resizedTo({ ...IMAGE, widthMm: 0, heightMm: 0 }, 30)).toEqual({ widthMm: 30, heightMm: 30 });
  });

  it('the slider stays within 10 … 100 %', () => {
    expect([0, 0.054, 0.5, 1, 1.4].map(opacityPercent)).toEqual([10, 10, 50, 100, 100]);
  });

  it('stands in the properties panel while the picture is selected, its height read from the picture', () => {
    context.editor.getState().setImage(IMAGE);
    context.editor.getState().selectImage();
    const html = render(<PropertiesPanel />);
    expect(html).toContain(translate('props.bgTitle'));
    expect(html).toContain('<output class="design-bg-height">20.0 mm</output>');
    expect(html).toContain('value="50"');
    expect(html).not.toContain(translate('props.bgLockedHint'));
  });

  it('a locked picture keeps only its opacity and removal', () => {
    context.editor.getState().setImage({ ...IMAGE, locked: true });
    context.editor.getState().selectImage();
    const html = render(<PropertiesPanel />);
    expect(html).toContain(translate('props.bgLockedHint'));
    expect(html).toMatch(/type="range"[^>]*>/);
    expect(html).not.toMatch(/type="range"[^>]*disabled/);
    expect(html).toMatch(/title="[^"]*"[^>]*disabled="">−90°/);
    expect(html).toMatch(/class="btn btn-danger design-bg-remove">/);
  });
});

describe('the palette section', () => {
  it('marks the colours objects use and names threads by code, name and maker', () => {
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 10), 'blue')]);
    const html = render(<ProjectPalettePanel />);
    const rows = html.split('<li ').slice(1);
    expect(rows).toHaveLength(2);
    expect(rows.find((r) => r.includes('data-color-id="blue"'))).toContain(translate('threads.used'));
    expect(rows.find((r) => r.includes('data-color-id="red"'))).not.toContain(translate('threads.used'));
    const thread = { id: 't', name: 'Cornsilk', hex: '#efc810', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' } };
    expect(paletteRowLabel(thread)).toEqual({ label: '502 · Cornsilk', thread: 'Gunold SULKY 40' });
    expect(paletteRowLabel({ id: 'f', name: '', hex: '#123456' })).toEqual({ label: '#123456', thread: null });
  });

  it.each([
    ['a lone colour', 1, true, { replace: false, remove: false }],
    ['an unused colour', 2, false, { replace: false, remove: true }],
    ['a used colour', 3, true, { replace: true, remove: true }],
  ])('%s offers what it can', (_name, size, used, expected) => {
    const offered = Object.fromEntries(rowActions(size, used).map((a) => [a.action, a.enabled]));
    expect(offered).toEqual(expected);
  });

  it('removing a used colour hands its objects to the replacement; replacing keeps the palette', () => {
    const { editor } = context;
    editor.getState().addObjects([1, 2, 3].map((i) => fillObject(core, `o${i}`, squarePath(i * 12, 0, 10), 'red')));
    const palette = editor.getState().project.palette;
    editor.getState().applyThreadPalette(paletteAfter(palette, 'remove', 'red'), { red: 'blue' });
    const after = editor.getState().project;
    expect(after.palette.map((p) => p.id)).toEqual(['blue']);
    expect(after.objects.map((o) => o.colorId)).toEqual(['blue', 'blue', 'blue']);
    expect(paletteAfter(palette, 'replace', 'red')).toBe(palette);
  });
});
