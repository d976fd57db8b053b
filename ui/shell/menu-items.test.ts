import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { createViewStore } from '../editor/view-store';
import { MemoryStorage, stubPage } from '../host/testing';
import { translate } from '../messages/i18n';
import type { DesignObject } from '../model/project';
import { labelText } from './Menu';
import { designEditItems, exportItems } from './menu-items';
import type { ShellContext } from '../window/shell-context';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function windowWith(objects: DesignObject[], multiHoop: boolean) {
  stubPage({ storage: new MemoryStorage({}) });
  const { editor, stitchFiles } = testEditor(testEnv(core));
  editor.getState().loadProject({ ...editor.getState().project, objects });
  const view = createViewStore(() => ({ enabled: multiHoop, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  const dialogs: string[] = [];
  const context = { core, editor, stitchFiles, view, notify: () => {}, openDialog: (request: { kind: string }) => dialogs.push(request.kind) } as unknown as ShellContext;
  return { context, editor, dialogs };
}

const labels = (items: ReturnType<typeof exportItems>) => items.map((i) => labelText(i.label));
// Two squares farther apart than any hoop: the layout needs several positions.
const far = () => [fillObject(core, 'a', squarePath(-400, 0, 20)), fillObject(core, 'b', squarePath(400, 0, 20))];
const near = () => [fillObject(core, 'a', squarePath(0, 0, 20))];

describe('the Export menu of a design', () => {
  it.each([
    ['one hoop position', near, true, false],
    ['several positions with the layout off', far, false, false],
    ['several positions', far, true, true],
  ])('with %s offers %s', (_what, objects, multiHoop, perHoop) => {
    const { context } = windowWith(objects(), multiHoop);
    const items = labels(exportItems(context, false, false));
    expect(items.includes(translate('toolbar.exportMultiDst'))).toBe(perHoop);
    expect(items.includes(translate('toolbar.exportDst'))).toBe(!perHoop);
    expect(items.includes(translate('toolbar.exportAll'))).toBe(!perHoop);
    expect(items.slice(-2)).toEqual([translate('toolbar.exportDxf'), translate('worksheet.menu')]);
  });

  it.each([
    ['a design', false, 'worksheet'],
    ['a stitch file', true, 'stitchWorksheet'],
  ])('ends the menu of %s with the worksheet, disabled and saying it is not in this build', (_what, stitchTab, key) => {
    const { context } = windowWith(near(), false);
    const items = exportItems(context, stitchTab, false);
    const last = items.at(-1)!;
    expect(last).toMatchObject({ key, label: 'worksheet.menu', disabled: true, note: 'app.notAvailable', dividerBefore: true });
  });

  it('keeps the single formats for an in-the-hoop design, which exports as a package', () => {
    const [a, b] = far();
    const ith = { ...a!, params: { ...a!.params, mode: 'ith' } } as unknown as DesignObject;
    const { context } = windowWith([ith, b!], true);
    expect(labels(exportItems(context, false, false))).toContain(translate('toolbar.exportDst'));
  });
});

describe('the Edit menu of a design', () => {
  it('holds the canvas menu for the selection, the grid duplicate asking for its dialog', () => {
    const { context, editor, dialogs } = windowWith(near(), false);
    editor.getState().setSelection(['a']);
    const items = designEditItems(context);
    const texts = items.map((i) => labelText(i.label));
    for (const key of ['ctx.copy', 'ctx.duplicate', 'ctx.smooth', 'ctx.reverse', 'ctx.bringToFront', 'ctx.selectAll'] as const) expect(texts).toContain(translate(key));
    expect(items.find((i) => labelText(i.label) === translate('ctx.delete'))).toMatchObject({ danger: true, disabled: false });
    expect(items.some((i) => i.dividerBefore)).toBe(true);
    items.find((i) => labelText(i.label) === translate('grid.menu'))!.onSelect();
    expect(dialogs).toEqual(['grid']);
    items.find((i) => labelText(i.label) === translate('ctx.duplicate'))!.onSelect();
    expect(editor.getState().project.objects).toHaveLength(2);
  });

  it("takes the canvas's extras as they are when the menu opens", () => {
    const { context, editor } = windowWith(near(), false);
    editor.getState().setSelection(['a']);
    let nodes = false;
    const deleted: string[] = [];
    context.view.getState().setSelectionMenuExtra(() => (nodes ? { onDeleteNodes: () => deleted.push('nodes') } : {}));
    const texts = () => designEditItems(context).map((i) => labelText(i.label));
    expect(texts()).toContain(translate('ctx.delete'));
    nodes = true;
    expect(texts()).toContain(translate('ctx.deleteNode'));
    designEditItems(context).find((i) => labelText(i.label) === translate('ctx.deleteNode'))!.onSelect();
    expect(deleted).toEqual(['nodes']);
  });
});


describe('the Export menu of a stitch-file tab', () => {
  it.each([
    ['while nothing runs', false, false, false],
    ['while an export runs', true, false, true],
    ['while the tab\'s live work runs', false, true, true],
  ])('lists EXP first and the worksheet last (never offered in this build), the rest greyed %s', (_when, exporting, liveWorkBusy, greyed) => {
    const { context } = windowWith(near(), false);
    const { stitchFiles } = testEditor(testEnv(core));
    stitchFiles.setState({ liveWorkBusy });
    const items = exportItems({ ...context, stitchFiles } as ShellContext, true, exporting);
    expect(items.map((i) => i.key)).toEqual(['exp', 'dst', 'pes', 'jef', 'vp3', 'xxx', 'tap', 'all', 'stitchWorksheet']);
    expect(items.map((i) => i.disabled)).toEqual(items.map((i) => i.key === 'stitchWorksheet' || greyed));
  });
});
