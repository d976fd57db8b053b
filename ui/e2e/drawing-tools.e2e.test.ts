// The drawing tools on the real page behind the test host, driven with the
// mouse: a rectangle dragged, a pen path clicked and finished with Enter,
// the rectangle cut by a knife stroke, a measurement read out, a colour
// taken with the eyedropper and a circle drawn freehand. Screenshots of each state go to TSR_TOOL_SHOTS
// when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_TOOL_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

const objects = () =>
  page.evaluate(() =>
    window.__tsrPage!.documents.editor.getState().project.objects.map((o) => ({
      name: o.name,
      closed: o.path.subpaths[0]?.closed ?? false,
      anchors: o.path.subpaths[0]?.anchors.length ?? 0,
      colorId: o.colorId,
    })),
  );
const tool = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().activeTool);

/** Screen point of a design point, taken from the hoop frame's place and size. */
let toScreen: (x: number, y: number) => [number, number];

beforeAll(async () => {
  session = await startEditorSession('tsr-tools-');
  page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
  const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
  const hoopMm = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop.widthMm);
  const px = frame.width / hoopMm;
  const cx = frame.x + frame.width / 2;
  const cy = frame.y + frame.height / 2;
  toScreen = (x, y) => [cx + x * px, cy + y * px];
});

afterAll(async () => {
  await session?.close();
});

async function drag(from: [number, number], to: [number, number]) {
  await page.mouse.move(...toScreen(...from));
  await page.mouse.down();
  await page.mouse.move(...toScreen(...to), { steps: 6 });
  await page.mouse.up();
}

async function click(x: number, y: number) {
  await page.mouse.click(...toScreen(x, y));
}

describe('the drawing tools', () => {
  it('drags a rectangle with the rectangle tool, which then hands over to select', async () => {
    await page.keyboard.press('5');
    await page.mouse.move(...toScreen(-20, -15));
    await page.mouse.down();
    await page.mouse.move(...toScreen(20, 15), { steps: 6 });
    expect(await page.locator('.ss-draw-preview').count()).toBe(1);
    await shot('1-rect-drag');
    await page.mouse.up();
    await expect.poll(objects).toEqual([{ name: 'Rectangle 1', closed: true, anchors: 4, colorId: expect.any(String) }]);
    expect(await tool()).toBe('select');
  });

  it('clicks a pen path anchor by anchor and finishes it open with Enter; Ctrl+Z takes back an anchor', async () => {
    await page.keyboard.press('3');
    await click(-30, 25);
    await click(-10, 30);
    await click(10, 25);
    await page.keyboard.press('Control+z');
    expect(await page.locator('.ss-pen-anchor, .ss-pen-first').count()).toBe(2);
    await click(30, 30);
    await page.mouse.move(...toScreen(35, 20));
    await shot('2-pen');
    await page.keyboard.press('Enter');
    await expect.poll(async () => (await objects()).at(-1)).toMatchObject({ name: 'Path 1', closed: false, anchors: 3 });
    expect(await tool()).toBe('select');
  });

  it('cuts the rectangle in two with a knife stroke across it', async () => {
    await page.keyboard.press('k');
    await drag([0, -25], [0, 25]);
    await shot('3-knife');
    await expect.poll(async () => (await objects()).filter((o) => o.name.startsWith('Rectangle')).length).toBe(2);
  });

  it('measures between two points and keeps the readout until Escape', async () => {
    await page.keyboard.press('m');
    await drag([-30, 0], [0, -40]);
    const readout = page.locator('.ss-measure-readout');
    await expect.poll(() => readout.textContent()).toMatch(/5\d\.\d mm · 53°/);
    await shot('4-measure');
    await page.keyboard.press('Escape');
    expect(await readout.count()).toBe(0);
  });

  it('takes the colour of the next drawing from an object with the eyedropper', async () => {
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      const path = editor.project.objects.at(-1)!;
      const second = editor.project.palette[1]!.id;
      editor.updateObjectsMany([{ id: path.id, partial: { colorId: second } }]);
      editor.setSelection([]);
    });
    await page.keyboard.press('i');
    await click(-10, 30);
    expect(await tool()).toBe('select');
    const picked = (await objects()).find((o) => o.name === 'Path 1')!.colorId;
    await page.keyboard.press('4');
    await drag([-30, -35], [30, -35]);
    await expect.poll(async () => (await objects()).at(-1)).toMatchObject({ name: 'Line 1', colorId: picked });
  });

  it('draws a circle freehand that closes into a fill, the tool staying active', async () => {
    await page.keyboard.press('p');
    const points = Array.from({ length: 90 }, (_, i) => {
      const a = (i / 90) * (2 * Math.PI - 0.05);
      return toScreen(20 + 12 * Math.cos(a), 12 * Math.sin(a));
    });
    await page.mouse.move(...points[0]!);
    await page.mouse.down();
    for (const p of points.slice(1)) await page.mouse.move(...p);
    // With the stitch view on the stroke shows as live stitches on the thread canvas, else as its shape.
    expect(await page.locator('.ss-freehand-live, .ss-freehand-thread').count()).toBeGreaterThan(0);
    await shot('6-freehand');
    await page.mouse.up();
    await expect.poll(async () => (await objects()).at(-1)).toMatchObject({ name: 'Freehand 1', closed: true });
    expect(await tool()).toBe('freehand');
  });

  it('adds a fill-angle line to the selected fill and moves its end by its dot', async () => {
    const lines = () =>
      page.evaluate(() => {
        const { project, selection } = window.__tsrPage!.documents.editor.getState();
        const fill = project.objects.find((o) => o.id === selection[0])!;
        return fill.params.mode === 'fill' ? (fill.params.fillAngleLines ?? []) : [];
      });
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      editor.setSelection([editor.project.objects.find((o) => o.name.startsWith('Rectangle'))!.id]);
      editor.setTool('fillAngle');
    });
    await drag([-25, -15], [-5, 15]);
    await expect.poll(async () => (await lines()).length).toBe(1);
    const dot = (await page.locator('.ss-fill-angle-end').first().boundingBox())!;
    const before = (await lines())[0]!.start;
    await page.mouse.move(dot.x + dot.width / 2, dot.y + dot.height / 2);
    await page.mouse.down();
    await page.mouse.move(dot.x + dot.width / 2 + 40, dot.y + dot.height / 2, { steps: 4 });
    await page.mouse.up();
    await expect.poll(async () => (await lines())[0]!.start.x).toBeGreaterThan(before.x + 3);
    await shot('7-fill-angle');
  });
});
