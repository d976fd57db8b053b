// The page-test scenario "joined-<lang>-<theme>": three mirror lines
// through the hoop centre drawn into as a connected shape, one freehand
// stroke from outside the first region into it and back out already
// added as a joined area, and a second stroke held half drawn, for the
// window screenshots of joined drawing.
import { translate } from '../../messages/i18n';
import type { WindowDocuments } from '../../app/document-session';

// Timers rather than animation frames: a window in the background may hold its frames back.
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** A freehand stroke through the design points, by pointer events on the canvas; held when `release` is false. */
async function stroke(documents: WindowDocuments, points: readonly (readonly [number, number])[], release: boolean): Promise<void> {
  const host = document.querySelector<HTMLElement>('.ss-canvas-wrap')!;
  // Screen places from the hoop frame's place and size, as a person sees them.
  const frame = document.querySelector('.ss-hoop-frame')!.getBoundingClientRect();
  const px = frame.width / documents.editor.getState().project.hoop.widthMm;
  const event = (type: string, [x, y]: readonly [number, number]) =>
    host.dispatchEvent(
      new PointerEvent(type, {
        clientX: frame.x + frame.width / 2 + x * px,
        clientY: frame.y + frame.height / 2 + y * px,
        pointerId: 9,
        button: 0,
        buttons: 1,
        bubbles: true,
      }),
    );
  event('pointerdown', points[0]!);
  for (let i = 1; i < points.length; i++) {
    const [ax, ay] = points[i - 1]!;
    const [bx, by] = points[i]!;
    // The canvas takes one move a frame from events without coalesced samples: one move a pause.
    for (let k = 1; k <= 12; k++) {
      event('pointermove', [ax + ((bx - ax) * k) / 12, ay + ((by - ay) * k) / 12]);
      await pause(25);
    }
  }
  if (release) event('pointerup', points.at(-1)!);
  await pause(300);
}

export async function showJoinedDrawing(documents: WindowDocuments, report: (step: string) => void): Promise<void> {
  const { editor } = documents;
  editor.getState().addSymmetryAxis(translate('symmetry.axis'));
  const axisId = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
  editor.getState().editSymmetryAxis(axisId, { count: 3, center: { x: 0, y: 0 }, angleDeg: 0 });
  documents.view.getState().setSymmetryView(editor.getState().activeTabId, { axisId, enabled: false, joined: true, sector: 0, regionAxisCount: 3 });
  editor.getState().setTool('freehand');
  // The canvas fits the hoop to its size first.
  await pause(1000);
  // Region 1 lies between the rays at 0° and 60° (y down).
  await stroke(documents, [[14, -4], [30, 6], [34, 18], [20, 20], [8, 24]], true);
  // The second, held, in another colour farther out.
  documents.view.getState().setFreehandColorId(editor.getState().project.palette[2]?.id ?? null);
  await stroke(documents, [[40, -3], [47, 10], [42, 28], [22, 46]], false);
  report('joined');
}
