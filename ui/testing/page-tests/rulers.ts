// The page-test scenario "rulers-<view>-<theme>-<lang>" for screenshots of
// the real window over e2e/fixtures/snap-sample.tsr given on the command
// line: "guides" holds square D in a drag beside the row of squares, so the
// spacing guides show; "picker" opens the add-colour picker for square A;
// "pipette" sets that picker's pipette waiting.
import type { WindowDocuments } from '../../app/document-session';
import type { ViewStore } from '../../editor/view-store';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function pointer(type: string, target: Element, x: number, y: number): void {
  target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons: 1, pointerId: 7, pointerType: 'mouse', isPrimary: true }));
}

function screenPoint(view: ViewStore, x: number, y: number): { x: number; y: number } {
  const rect = document.querySelector('.ss-canvas-wrap')!.getBoundingClientRect();
  const { scale, tx, ty } = view.getState().viewport;
  return { x: rect.left + x * scale + tx, y: rect.top + y * scale + ty };
}

export async function showRulerScenario(documents: WindowDocuments, view: string | undefined): Promise<void> {
  const editor = documents.editor;
  for (let i = 0; i < 600 && editor.getState().project.designName !== 'Snap sample'; i++) await pause(50);
  await pause(500);
  if (view === 'guides') {
    const hit = document.querySelector('[data-hit="d"]')!;
    const from = screenPoint(documents.view, -15, 15);
    pointer('pointerdown', hit, from.x, from.y);
    for (let i = 1; i <= 6; i++) {
      const to = screenPoint(documents.view, -15 + (45.5 * i) / 6, 15 - (39.6 * i) / 6);
      pointer('pointermove', document.querySelector('.ss-canvas-wrap')!, to.x, to.y);
      await pause(60);
    }
    return;
  }
  editor.getState().setSelection(['a']);
  await pause(300);
  document.querySelector<HTMLButtonElement>('.palette-add')?.click();
  await pause(300);
  if (view === 'pipette') document.querySelector<HTMLButtonElement>('.cp-pipette')?.click();
}
