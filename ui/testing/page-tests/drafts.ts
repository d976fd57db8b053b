// The page-test scenario "drafts-<lang>-<theme>-<node|move>": over the
// stitch picture of the "picture" scenario's design, a gesture held in the
// middle of its drag, for the window screenshots of drafts: the fill's
// corner dragged with the node tool ("node"), or the satin moved with the
// select tool ("move").
import type { WindowDocuments } from '../../app/document-session';

// Timers rather than animation frames: a window in the background may hold its frames back.
const frame = () => new Promise((resolve) => setTimeout(resolve, 60));

function centre(element: Element): { x: number; y: number } {
  const box = element.getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** The screen point halfway along an object's hit outline. */
function midwayAlong(id: string): { x: number; y: number } {
  const path = document.querySelector<SVGPathElement>(`[data-hit="${id}"]`)!;
  const p = path.getPointAtLength(path.getTotalLength() / 2);
  const q = new DOMPoint(p.x, p.y).matrixTransform(path.getScreenCTM()!);
  return { x: q.x, y: q.y };
}

export async function holdDraftGesture(documents: WindowDocuments, kind: string | undefined): Promise<void> {
  const { editor } = documents;
  const node = kind !== 'move';
  editor.getState().setSelection([node ? 'dense' : 'satin']);
  editor.getState().setTool(node ? 'node' : 'select');
  await frame();
  await frame();
  const host = document.querySelector<HTMLElement>('.ss-canvas-wrap')!;
  const pressed = node ? document.querySelector('[data-node="dense:0:1"]')! : document.querySelector(`[data-hit="satin"]`)!;
  const from = node ? centre(pressed) : midwayAlong('satin');
  const event = (target: Element, type: string, dx: number, dy: number) =>
    target.dispatchEvent(new PointerEvent(type, { clientX: from.x + dx, clientY: from.y + dy, pointerId: 7, button: 0, buttons: 1, bubbles: true }));
  event(pressed, 'pointerdown', 0, 0);
  const px = documents.view.getState().viewport.scale;
  const [dx, dy] = node ? [8, 12] : [-6, 14];
  for (let k = 1; k <= 6; k++) {
    event(host, 'pointermove', (k / 6) * dx * px, (k / 6) * dy * px);
    await frame();
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
}
