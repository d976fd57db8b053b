import { describe, expect, it } from 'vitest';
import { type HelpLimits, type HelpTarget, type IconHelpPage, layoutIconHelp, linesIn } from './icon-help-layout';
import { ICON_HELP_PAGES, createIconHelpStore } from './icon-help';

const limits: HelpLimits = { top: 80, bottom: 620, left: 12, right: 1000 };
const rail: IconHelpPage = { id: 'tools', side: 'right', keys: [] };
// Buttons 32 px square in a rail at x 4, one every `step` px from y 100.
const buttons = (n: number, step: number): HelpTarget[] =>
  Array.from({ length: n }, (_, i) => ({ key: `k${i}`, rect: { left: 4, top: 100 + i * step, width: 32, height: 32 } }));

describe('the icon help layout', () => {
  it('shows nothing without a visible target', () => {
    expect(layoutIconHelp(rail, [], limits)).toEqual([]);
  });

  it.each([
    [16, 3, 0],
    [36, 3, 0],
    [37, 3, 1],
    [90, 3, 3],
    [90, 2, 2],
  ])('fits text lines into %i px (at most %i): %i', (h, max, lines) => {
    expect(linesIn(h, max)).toBe(lines);
  });

  it('puts labels of icons far apart in one column beside them, centred on each, with three text lines', () => {
    const labels = layoutIconHelp(rail, buttons(3, 100), limits);
    expect(labels.map((l) => l.left)).toEqual([88, 88, 88]);
    expect(labels.map((l) => l.width)).toEqual([300, 300, 300]);
    expect(labels.map((l) => l.lines)).toEqual([3, 3, 3]);
    expect(labels.map((l) => l.top + l.height / 2)).toEqual([116, 216, 316]);
    // Each arrow ends 8 px beside its icon, at the icon's middle.
    expect(labels.map((l) => l.tip)).toEqual([116, 216, 316].map((y) => ({ x: 44, y, towards: 'left' })));
  });

  it('uses two columns for icons too close for a text line, and keeps the first column 8 px apart', () => {
    const labels = layoutIconHelp(rail, buttons(6, 34), limits);
    const first = labels.filter((_, i) => i % 2 === 0);
    const second = labels.filter((_, i) => i % 2 === 1);
    expect(new Set(first.map((l) => l.left))).toEqual(new Set([88]));
    const width = Math.min(300, (1000 - 88) / 2 - 17);
    expect(labels[0]!.width).toBe(width);
    expect(new Set(second.map((l) => l.left))).toEqual(new Set([88 + width + 34]));
    for (let i = 1; i < first.length; i++) expect(first[i]!.top - (first[i - 1]!.top + first[i - 1]!.height)).toBeGreaterThanOrEqual(8);
    // A second-column label sits between the first-column labels around it.
    expect(second[0]!.top).toBeGreaterThan(first[0]!.top);
    expect(second[0]!.top).toBeLessThan(first[1]!.top);
  });

  it('keeps a column that would run past the bottom inside the limits', () => {
    const labels = layoutIconHelp(rail, buttons(3, 100).map((t) => ({ ...t, rect: { ...t.rect, top: t.rect.top + 300 } })), limits);
    // The lowest label would end at 650.5: the whole column moves up by what passes the limit.
    expect(labels.map((l) => l.top + l.height)).toEqual([450.5 - 30.5, 550.5 - 30.5, 620]);
  });

  it('places a top-attached page\'s labels to the left, ending 26 px above the highest icon, arrows pointing down', () => {
    const objects = ICON_HELP_PAGES.project.find((p) => p.id === 'objects')!;
    const row: HelpTarget[] = [0, 1, 2].map((i) => ({ key: `o${i}`, rect: { left: 700 + i * 36, top: 400, width: 30, height: 30 } }));
    const labels = layoutIconHelp(objects, row, limits);
    // Right to left: the rightmost icon's label comes first.
    expect(labels.map((l) => l.key)).toEqual(['o2', 'o1', 'o0']);
    expect(labels.every((l) => l.left + l.width === 700 - 52)).toBe(true);
    const blockEnd = Math.max(...labels.map((l) => l.top + l.height));
    expect(blockEnd).toBeLessThanOrEqual(400 - 26);
    expect(labels.map((l) => l.tip)).toEqual([772, 736, 700].map((x) => ({ x: x + 15, y: 391, towards: 'down' })));
    expect(labels.every((l) => l.lines <= 2)).toBe(true);
  });
});

describe('the icon help store', () => {
  it('opens on the project pages, pages round in both directions and closes on a second toggle', () => {
    const store = createIconHelpStore();
    store.getState().toggle('project');
    expect(store.getState()).toMatchObject({ open: true, page: 0 });
    expect(store.getState().pages.map((p) => p.id)).toEqual(['tools', 'shape', 'view', 'objects']);
    store.getState().prev();
    expect(store.getState().page).toBe(3);
    store.getState().next();
    expect(store.getState().page).toBe(0);
    store.getState().toggle('project');
    expect(store.getState().open).toBe(false);
    store.getState().toggle('project', 2);
    expect(store.getState().page).toBe(2);
  });

  it('docks a floating objects panel while open and floats it again on closing', () => {
    const events: string[] = [];
    let floating = true;
    const store = createIconHelpStore({ isFloating: () => floating, dock: () => ((floating = false), events.push('dock')), float: () => ((floating = true), events.push('float')) });
    store.getState().toggle('project');
    expect(store.getState().wasFloating).toBe(true);
    store.getState().close();
    store.getState().close();
    expect(events).toEqual(['dock', 'float']);
    floating = false;
    store.getState().toggle('project');
    store.getState().close();
    expect(events).toEqual(['dock', 'float']);
  });
});
