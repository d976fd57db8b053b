// The properties panel on the real page behind the test host: a dropped
// project opens, a clicked fill shows its sections, typed spacing and angle
// are one undo step each and change the stitches the plan counts, a
// multi-selection edits only what the objects share, switching the stitch
// mode keeps the other modes' parameters, registration marks and locked
// objects offer only what applies to them, a gradient greys out the patterns
// it cannot take, and the fabric presets are applied, deleted and saved.
// Screenshots go to TSR_PROPS_SHOTS when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url));
const SHOTS = process.env.TSR_PROPS_SHOTS;

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, SHOTS);

const select = (ids: string[]) => page.evaluate((ids) => window.__tsrPage!.documents.editor.getState().setSelection(ids), ids);

/** The params of an object, the undo depth and the stitch count of the design's plan. */
const design = (id: string) =>
  page.evaluate((id) => {
    const { editor, core } = window.__tsrPage!.documents;
    const state = editor.getState();
    const object = state.project.objects.find((o) => o.id === id)!;
    const plan = core.compileProjectPlan(state.project);
    return { params: object.params as unknown as Record<string, unknown>, byMode: object.paramsByMode, past: state.past.length, stitches: plan.stats.stitchCount };
  }, id);

const panel = () => page.locator('.sidebar-panel-body[data-panel-body="props"]');
const field = (label: string) => panel().getByRole('textbox', { name: label, exact: true });

async function typeInto(label: string, text: string): Promise<void> {
  const input = field(label);
  await input.click();
  await input.fill(text);
  await input.press('Enter');
}

beforeAll(async () => {
  session = await startEditorSession('tsr-props-');
  page = await openEditorPage(session.browser, session.host);
  await dropDesign(page, SAMPLE, 'canvas-sample.tsr', 'Canvas sample');
});

afterAll(async () => {
  await session?.close();
});

describe('the properties panel', () => {
  it('shows the colour for new objects without a selection, and the object sections for a clicked fill', async () => {
    await select([]);
    await expect.poll(() => panel().innerText()).toContain('Colour for new objects');
    expect(await panel().locator('.props-swatch').count()).toBe(3);
    await shot('props-empty');

    const box = (await page.locator('[data-hit="fill"]').first().boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => field('Name').inputValue()).toBe('Leaf');
    expect(await page.locator('.sidebar-panel-head .props-badge').innerText()).toBe('1 object');
    expect(await panel().getByRole('combobox', { name: 'Stitch type' }).inputValue()).toBe('fill');
    expect(await field('Width (mm)').inputValue()).toBe('30.00');
    await shot('props-fill');
  });

  it('renames the object when the name field is left, and Escape keeps the old name', async () => {
    await select(['fill']);
    await field('Name').fill('Big leaf');
    await field('Name').press('Tab');
    await expect.poll(() => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects[1]!.name)).toBe('Big leaf');
    await field('Name').fill('Other');
    await field('Name').press('Escape');
    expect(await field('Name').inputValue()).toBe('Big leaf');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).not.toBe('Name');
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects[1]!.name)).toBe('Big leaf');
  });

  it('scales the selection from the width field about its centre, the aspect locked', async () => {
    await select(['fill']);
    const before = await design('fill');
    await typeInto('Width (mm)', '15');
    await expect.poll(() => field('Height (mm)').inputValue()).toBe('15.00');
    expect((await design('fill')).past).toBe(before.past + 1);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
  });

  it('writes typed spacing and angle of a fill as one undo step each, and the plan’s stitches change', async () => {
    await select(['fill']);
    const start = await design('fill');
    await typeInto('Row spacing (mm)', '0.5');
    await expect.poll(async () => (await design('fill')).params.spacingMm).toBe(0.5);
    const spaced = await design('fill');
    expect(spaced.past).toBe(start.past + 1);
    expect(spaced.stitches).toBeLessThan(start.stitches);

    await typeInto('Angle (°)', '90');
    await expect.poll(async () => (await design('fill')).params.angleDeg).toBe(90);
    const turned = await design('fill');
    expect(turned.past).toBe(spaced.past + 1);
    expect(turned.stitches).not.toBe(spaced.stitches);
    await shot('props-fill-edited');

    await typeInto('Row spacing (mm)', '9');
    await expect.poll(async () => (await design('fill')).params.spacingMm).toBe(3);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    expect((await design('fill')).params).toMatchObject({ spacingMm: 0.5, angleDeg: 90 });
  });

  it('edits only the field changed on every selected fill, and shows no mode fields for mixed modes', async () => {
    await page.evaluate(() => {
      const { editor } = window.__tsrPage!.documents;
      const fill = editor.getState().project.objects.find((o) => o.id === 'fill')!;
      const params = { ...fill.params, angleDeg: 20 } as typeof fill.params;
      editor.getState().addObjects([{ ...fill, id: 'fill2', name: 'Second leaf', params }]);
    });
    await select(['fill', 'fill2']);
    await expect.poll(() => page.locator('.sidebar-panel-head .props-badge').innerText()).toBe('2 objects');
    expect(await field('Name').count()).toBe(0);
    const before = await design('fill');
    await typeInto('Row spacing (mm)', '0.3');
    await expect.poll(async () => (await design('fill2')).params.spacingMm).toBe(0.3);
    expect((await design('fill')).params).toMatchObject({ spacingMm: 0.3, angleDeg: 90 });
    expect((await design('fill2')).params).toMatchObject({ spacingMm: 0.3, angleDeg: 20 });
    expect((await design('fill')).past).toBe(before.past + 1);
    await shot('props-two-fills');

    await select(['fill', 'line']);
    await expect.poll(() => panel().getByRole('combobox', { name: 'Stitch type' }).inputValue()).toBe('');
    expect(await field('Row spacing (mm)').count()).toBe(0);
  });

  it('keeps the fill parameters through a switch to satin and back', async () => {
    await select(['fill']);
    const fill = (await design('fill')).params;
    const mode = panel().getByRole('combobox', { name: 'Stitch type' });
    await mode.selectOption('satin');
    await expect.poll(async () => (await design('fill')).params.mode).toBe('satin');
    expect((await design('fill')).byMode).toEqual({ fill });
    await mode.selectOption('fill');
    await expect.poll(async () => (await design('fill')).params).toEqual(fill);
  });

  it('shows registration marks without colour, size or stitch fields, and disables the box fields of locked objects', async () => {
    await page.evaluate(() => {
      const { editor, core } = window.__tsrPage!.documents;
      editor.getState().addObjects([{ ...core.registrationMark({ x: 40, y: 40 }, 'c1'), id: 'mark' }]);
    });
    await select(['mark']);
    await expect.poll(() => panel().innerText()).toContain('Registration marks have no stitch settings.');
    expect(await panel().getByText('Thread colour').count()).toBe(0);
    expect(await field('Width (mm)').count()).toBe(0);
    expect(await field('Left edge (mm)').isEnabled()).toBe(true);

    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().updateObject('fill', { locked: true }));
    await select(['fill']);
    for (const label of ['Width (mm)', 'Height (mm)', 'Left edge (mm)', 'Top edge (mm)', 'Rotation (°)']) {
      await expect.poll(() => field(label).isDisabled()).toBe(true);
    }
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().updateObject('fill', { locked: false }));
  });

  it('greys out the patterns a gradient cannot take while it is on', async () => {
    await select(['fill']);
    const gradient = panel().getByRole('switch', { name: 'Colour gradient' });
    const disabled = () => panel().getByRole('combobox', { name: 'Fill pattern' }).locator('option:disabled').allInnerTexts();
    await gradient.check();
    await expect.poll(async () => (await design('fill')).params.gradient).toMatchObject({ colorId: 'c1', position: 0.5, width: 0.6 });
    expect(await disabled()).toEqual(['Crosshatch', 'Contour', 'Satin rows', 'Chevron']);
    await shot('props-gradient');
    await gradient.uncheck();
    await expect.poll(async () => (await design('fill')).params.gradient).toBeUndefined();
    expect(await disabled()).toEqual([]);
  });

  it('suggests a guide from a slender fill and says why a square gives none', async () => {
    await select(['fill']);
    const suggest = panel().getByRole('button', { name: 'Suggest a guide' });
    await suggest.click();
    await expect.poll(() => panel().locator('.props-warning').allInnerTexts()).toEqual([expect.stringMatching(/too small|no clear direction/)]);
    await page.evaluate(() => {
      const { editor } = window.__tsrPage!.documents;
      const bar = [[-30, -3], [30, -3], [30, 3], [-30, 3]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
      editor.getState().setObjectPath('fill', { subpaths: [{ closed: true, anchors: bar }] });
    });
    await suggest.click();
    await expect.poll(async () => (await design('fill')).params.guideDerived).toBe(true);
    const guide = await page.evaluate(() => {
      const { project } = window.__tsrPage!.documents.editor.getState();
      const id = (project.objects.find((o) => o.id === 'fill')!.params as { guidePathId?: string }).guidePathId;
      const object = project.objects.find((o) => o.id === id)!;
      return { mode: object.params.mode, open: !object.path.subpaths[0]!.closed };
    });
    expect(guide).toEqual({ mode: 'none', open: true });
    await expect.poll(() => panel().locator('.props-warning').count()).toBe(0);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
  });

  it('applies, deletes and saves fabric presets of pull compensation', async () => {
    await select(['fill']);
    const chips = panel().locator('.props-pullcomp .props-chip');
    await panel().getByRole('button', { name: 'Stretchy (0.3 mm + 3%)' }).click();
    await expect.poll(async () => (await design('fill')).params).toMatchObject({ pullCompMm: 0.3, pullCompPct: 3 });
    while ((await chips.count()) > 0) await chips.first().getByRole('button', { name: 'Delete preset' }).click();
    expect(await panel().locator('.props-pullcomp').innerText()).toContain('No presets.');
    await panel().getByRole('textbox', { name: 'Preset name' }).fill('Jersey');
    await panel().getByRole('textbox', { name: 'Preset name' }).press('Enter');
    expect(await chips.locator('.props-chip-apply').allInnerTexts()).toEqual(['Jersey']);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('hemforge.pullCompPresets') ?? 'null'));
    expect(stored).toEqual([expect.objectContaining({ name: 'Jersey', mm: 0.3, pct: 3 })]);
  });
});
