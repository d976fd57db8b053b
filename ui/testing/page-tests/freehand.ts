// The page-test scenario "freehand-<view>-<theme>-<lang>" for screenshots
// of the real window: a freehand circle is drawn and released (a fill), then
// with satin a wave is held in the middle of its stroke, so its live
// stitches show ("live"); "colours" then opens the draw-colour pop-up,
// "width" holds the satin width slider in a drag.
import type { WindowDocuments } from '../../app/document-session';
import type { ViewStore } from '../../editor/view-store';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function pointer(type: string, target: Element, x: number, y: number): void {
  target.dispatchEvent(
    new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons: 1, pointerId: 7, pointerType: 'mouse', isPrimary: true, pressure: 0.5 }),
  );
}

function screenPoint(view: ViewStore, x: number, y: number): { x: number; y: number } {
  const rect = document.querySelector('.ss-canvas-wrap')!.getBoundingClientRect();
  const { scale, tx, ty } = view.getState().viewport;
  return { x: rect.left + x * scale + tx, y: rect.top + y * scale + ty };
}

async function stroke(view: ViewStore, points: readonly (readonly [number, number])[], release: boolean): Promise<void> {
  const wrap = document.querySelector('.ss-canvas-wrap')!;
  const first = screenPoint(view, ...points[0]!);
  pointer('pointerdown', wrap, first.x, first.y);
  for (const p of points.slice(1)) {
    const at = screenPoint(view, ...p);
    pointer('pointermove', wrap, at.x, at.y);
    await pause(8);
  }
  if (!release) return;
  const last = screenPoint(view, ...points.at(-1)!);
  pointer('pointerup', wrap, last.x, last.y);
}

export async function showFreehandScenario(documents: WindowDocuments, view: string | undefined): Promise<void> {
  for (let i = 0; i < 200 && !document.querySelector('.ss-canvas-wrap .ss-hoop-fill'); i++) await pause(50);
  await pause(800);
  const v = documents.view.getState();
  v.setStitchView(true);
  v.setLiveCalc(true);
  v.setFreehandStitch('running');
  v.setFreehandSatinWidthMm(3.5);
  documents.editor.getState().setTool('freehand');
  await pause(400);
  const circle = Array.from({ length: 80 }, (_, i) => {
    const a = (i / 80) * (2 * Math.PI - 0.05);
    return [-22 + 14 * Math.cos(a), 14 * Math.sin(a)] as const;
  });
  await stroke(documents.view, circle, true);
  await pause(1500);
  documents.view.getState().setFreehandStitch('satin');
  await pause(200);
  if (view === 'colours') {
    document.querySelector<HTMLButtonElement>('[data-button="freehand-colour"]')?.click();
    return;
  }
  if (view === 'width') {
    const rail = document.querySelector('.ss-freehand-width-rail')!;
    const box = rail.getBoundingClientRect();
    pointer('pointerdown', rail, box.left + box.width / 2, box.top + box.height * 0.35);
    return;
  }
  const wave = Array.from({ length: 60 }, (_, i) => [6 + i * 0.55, -8 + 7 * Math.sin(i / 7)] as const);
  await stroke(documents.view, wave, false);
}
