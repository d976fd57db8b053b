// The drawing tools on the real page behind the test host, driven with the
// mouse: a rectangle and an ellipse dragged, a pen path clicked and finished
// with Enter, the rectangle cut by a knife stroke, a measurement read out, a
// colour taken with the eyedropper, a circle drawn freehand and a fill-angle
// line; each of those gestures is one undo step. Then a ring cut by the knife,
// Escape in the middle of every drawing gesture, the select tool's side
// handle and its Shift and Alt on a corner drag, and a measurement read out
// in German. Screenshots of
// each state go to TSR_TOOL_SHOTS when it is set.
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
const undoSteps = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);

/** Runs a gesture and checks that it left exactly one more step to undo. */
async function oneUndoStep(gesture: () => Promise<void>): Promise<void> {
  const before = await undoSteps();
  await gesture();
  await expect.poll(undoSteps).toBe(before + 1);
}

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
    await oneUndoStep(() => page.mouse.up());
    await expect.poll(objects).toEqual([{ name: 'Rectangle 1', closed: true, anchors: 4, colorId: expect.any(String) }]);
    expect(await tool()).toBe('select');
  });

  it('drags an ellipse inscribed in the box, in one undo step', async () => {
    await page.keyboard.press('6');
    await oneUndoStep(() => drag([25, -45], [45, -37]));
    const ellipse = await page.evaluate(() => {
      const anchors = window.__tsrPage!.documents.editor.getState().project.objects.at(-1)!.path.subpaths[0]!.anchors;
      const xs = anchors.map((a) => a.p.x);
      const ys = anchors.map((a) => a.p.y);
      return { smooth: anchors.every((a) => a.smooth), box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)] };
    });
    expect((await objects()).at(-1)).toMatchObject({ name: 'Ellipse 1', closed: true });
    expect(ellipse.smooth).toBe(true);
    // The anchors sit on the box's edges, where the ellipse touches them.
    [25, -45, 45, -37].forEach((edge, i) => expect(ellipse.box[i]).toBeCloseTo(edge, 0));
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
    await oneUndoStep(() => page.keyboard.press('Enter'));
    await expect.poll(async () => (await objects()).at(-1)).toMatchObject({ name: 'Path 1', closed: false, anchors: 3 });
    expect(await tool()).toBe('select');
  });

  it('cuts the rectangle in two with a knife stroke across it', async () => {
    await page.keyboard.press('k');
    await oneUndoStep(() => drag([0, -25], [0, 25]));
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
    await oneUndoStep(() => page.mouse.up());
    await expect.poll(async () => (await objects()).at(-1)).toMatchObject({ name: 'Freehand 1', closed: true });
    // A smooth path: far fewer anchors than samples, joined by curves.
    const stroke = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.at(-1)!.path.subpaths[0]!.anchors);
    expect(stroke.length).toBeLessThan(30);
    expect(stroke.every((a) => a.hIn !== null && a.hOut !== null)).toBe(true);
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
    await oneUndoStep(() => drag([-25, -15], [-5, 15]));
    expect(await lines()).toHaveLength(1);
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

const project = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects);

/** Empties the design, so that a test's strokes meet only what it drew. */
const clearDesign = () =>
  page.evaluate(() => {
    const editor = window.__tsrPage!.documents.editor.getState();
    editor.removeObjects(editor.project.objects.map((o) => o.id));
  });

describe('the knife on a ring', () => {
  it('cuts a fill with a hole into two parts along a stroke across it, in one undo step', async () => {
    await clearDesign();
    await page.keyboard.press('6');
    await drag([-20, -20], [20, 20]);
    await page.keyboard.press('6');
    await drag([-8, -8], [8, 8]);
    // The inner circle, turned round, becomes the outer one's hole.
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      const [outer, inner] = editor.project.objects;
      const hole = inner!.path.subpaths[0]!;
      const reversed = { closed: true, anchors: [...hole.anchors].reverse().map((a) => ({ ...a, hIn: a.hOut, hOut: a.hIn })) };
      editor.updateObjectsMany([{ id: outer!.id, partial: { path: { subpaths: [outer!.path.subpaths[0]!, reversed] } } }]);
      editor.removeObjects([inner!.id]);
    });
    expect((await project()).map((o) => o.path.subpaths.length)).toEqual([2]);
    await page.keyboard.press('k');
    await oneUndoStep(() => drag([0, -28], [0, 28]));
    const parts = await project();
    // Two halves of the ring, each one outline with the hole opened into its edge.
    expect(parts.map((o) => o.path.subpaths.length)).toEqual([1, 1]);
    const sides = parts.map((o) => Math.sign(o.path.subpaths[0]!.anchors.reduce((sum, a) => sum + a.p.x, 0))).sort();
    expect(sides).toEqual([-1, 1]);
    await shot('8-ring-cut');
  });
});

describe('Escape in the middle of a gesture', () => {
  // Each tool's gesture pressed and moved, then called off before the release.
  const cases: [string, () => Promise<void>][] = [
    ['line', () => page.keyboard.press('4')],
    ['rectangle', () => page.keyboard.press('5')],
    ['ellipse', () => page.keyboard.press('6')],
    ['pen', () => page.keyboard.press('3')],
    ['knife', () => page.keyboard.press('k')],
    ['freehand', () => page.keyboard.press('p')],
    ['measure', () => page.keyboard.press('m')],
    [
      'fill angle',
      () =>
        page.evaluate(() => {
          const editor = window.__tsrPage!.documents.editor.getState();
          editor.setSelection([editor.project.objects[0]!.id]);
          editor.setTool('fillAngle');
        }),
    ],
  ];
  it.each(cases)('commits nothing and leaves no picture for the %s tool', async (_name, choose) => {
    await choose();
    const before = { objects: await project(), past: await undoSteps() };
    await page.mouse.move(...toScreen(-30, -30));
    await page.mouse.down();
    for (const [x, y] of [[-20, -25], [-5, -10], [10, -5], [25, 10]] as const) await page.mouse.move(...toScreen(x, y), { steps: 3 });
    await page.keyboard.press('Escape');
    await page.mouse.up();
    await page.mouse.move(...toScreen(30, 30));
    expect(await page.locator('.ss-tool-overlay *').count()).toBe(0);
    expect(await project()).toEqual(before.objects);
    expect(await undoSteps()).toBe(before.past);
  });
});

describe('the select tool’s handles and modifiers on a scale drag', () => {
  const bounds = () =>
    page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      const anchors = editor.project.objects.find((o) => o.id === editor.selection[0])!.path.subpaths[0]!.anchors;
      const xs = anchors.map((a) => a.p.x);
      const ys = anchors.map((a) => a.p.y);
      return { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
    });

  beforeAll(async () => {
    await clearDesign();
    await page.keyboard.press('5');
    await drag([-20, -10], [20, 10]);
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      editor.setSelection([editor.project.objects[0]!.id]);
      window.__tsrPage!.view.getState().setSnapEnabled(false);
    });
  });

  afterAll(async () => {
    await page.evaluate(() => window.__tsrPage!.view.getState().setSnapEnabled(true));
  });

  type Bounds = { minX: number; minY: number; maxX: number; maxY: number };
  /** The factor a corner drag scales by: the pointer's projection on the diagonal from the anchor. */
  const along = (w: number, h: number, dx: number) => ((w + dx) * w + h * h) / (w * w + h * h);
  // A handle dragged 10 mm right, from the box as it is.
  const cases: [string, string, string | null, (b: Bounds) => Bounds][] = [
    ['by a side handle scales that one axis', 'e', null, (b) => ({ ...b, maxX: b.maxX + 10 })],
    [
      'by a corner keeps the aspect about the opposite corner',
      'se',
      null,
      (b) => {
        const f = along(b.maxX - b.minX, b.maxY - b.minY, 10);
        return { ...b, maxX: b.minX + f * (b.maxX - b.minX), maxY: b.minY + f * (b.maxY - b.minY) };
      },
    ],
    ['by a corner with Shift frees the aspect, so only the width grows', 'se', 'Shift', (b) => ({ ...b, maxX: b.maxX + 10 })],
    [
      'by a corner with Alt scales about the centre, keeping the aspect',
      'se',
      'Alt',
      (b) => {
        const [cx, cy, hw, hh] = [(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, (b.maxX - b.minX) / 2, (b.maxY - b.minY) / 2];
        const f = along(hw, hh, 10);
        return { minX: cx - f * hw, minY: cy - f * hh, maxX: cx + f * hw, maxY: cy + f * hh };
      },
    ],
  ];
  it.each(cases)('%s, in one undo step', async (_name, handle, key, expected) => {
    const start = await bounds();
    const corner = (await page.locator(`[data-handle="${handle}"]`).boundingBox())!;
    const from = { x: corner.x + corner.width / 2, y: corner.y + corner.height / 2 };
    const [x0] = toScreen(0, 0);
    const [x10] = toScreen(10, 0);
    await page.mouse.move(from.x, from.y);
    if (key) await page.keyboard.down(key);
    await page.mouse.down();
    await page.mouse.move(from.x + (x10 - x0), from.y, { steps: 5 });
    await oneUndoStep(() => page.mouse.up());
    if (key) await page.keyboard.up(key);
    const box = await bounds();
    const want = expected(start);
    for (const side of ['minX', 'minY', 'maxX', 'maxY'] as const) expect(box[side]).toBeCloseTo(want[side], 0);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
    expect(await bounds()).toEqual(start);
  });
});

describe('the measure tool in German', () => {
  let english: Page;

  beforeAll(async () => {
    english = page;
    page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame', 'report-de');
  });

  afterAll(async () => {
    await page.context().close();
    page = english;
  });

  it('reads a 30 by 40 mm distance as 50,0 mm with decimal commas', async () => {
    // Four pixels a millimetre with the hoop centre on a whole pixel, so the pointer lands on whole millimetres.
    await page.evaluate(() => window.__tsrPage!.view.getState().setViewport({ scale: 4, tx: 300, ty: 260 }, true));
    const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
    const cx = Math.round(frame.x + frame.width / 2);
    const cy = Math.round(frame.y + frame.height / 2);
    await page.evaluate(
      ({ dx, dy }) => window.__tsrPage!.view.getState().setViewport({ scale: 4, tx: 300 + dx, ty: 260 + dy }, true),
      { dx: cx - (frame.x + frame.width / 2), dy: cy - (frame.y + frame.height / 2) },
    );
    await page.keyboard.press('m');
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    await page.mouse.move(cx + 120, cy - 160, { steps: 6 });
    await page.mouse.up();
    const readout = page.locator('.ss-measure-readout tspan');
    await expect.poll(() => readout.first().textContent()).toBe('50,0 mm · 53° (Δx 30,0 mm, Δy -40,0 mm)');
    expect(await readout.nth(1).textContent()).toBe('Laufstiche: 17 bei 3 mm · 13 bei 4 mm');
    await shot('9-measure-de');
  });
});
