// The page-test scenario "nodes-<lang>-<theme>": a leaf of smooth curves
// and a square beside it, the leaf selected with the node tool and one of
// its anchors held in a drag next to a corner of the square with node
// snapping on, for the window screenshots of the node tool.
import { randomUuid } from '../../host/page-helpers';
import type { Anchor } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { WindowDocuments } from '../../app/document-session';

export const corner = (x: number, y: number): Anchor => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
export const smooth = (x: number, y: number, dx: number, dy: number): Anchor => ({
  p: { x, y },
  hIn: { x: x - dx, y: y - dy },
  hOut: { x: x + dx, y: y + dy },
  smooth: true,
});

function object(documents: WindowDocuments, name: string, anchors: Anchor[]): DesignObject {
  return {
    id: name === 'Leaf' ? 'leaf' : randomUuid(),
    name,
    path: { subpaths: [{ closed: true, anchors }] },
    colorId: documents.editor.getState().project.palette[0]?.id ?? '',
    params: documents.core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  };
}

// Timers rather than animation frames: a window in the background may hold its frames back.
const frame = () => new Promise((resolve) => setTimeout(resolve, 60));

export async function showNodeTool(documents: WindowDocuments, report: (step: string) => void): Promise<void> {
  const { editor } = documents;
  const leaf = object(documents, 'Leaf', [corner(-30, 10), smooth(-12, -22, 10, -2), corner(6, -30), smooth(-4, 0, -6, 12)]);
  const square = object(documents, 'Square', [corner(20, -20), corner(40, -20), corner(40, 0), corner(20, 0)]);
  editor.getState().addObjects([leaf, square]);
  editor.getState().setSelection(['leaf']);
  editor.getState().setTool('node');
  documents.view.getState().setNodeSnapEnabled(true);
  await frame();
  await frame();
  const host = document.querySelector<HTMLElement>('.ss-canvas-wrap')!;
  const anchor = document.querySelector('[data-node="leaf:0:2"]')!.getBoundingClientRect();
  const x = anchor.x + anchor.width / 2;
  const y = anchor.y + anchor.height / 2;
  const event = (type: string, dx: number, dy: number) =>
    host.dispatchEvent(new PointerEvent(type, { clientX: x + dx, clientY: y + dy, pointerId: 7, button: 0, buttons: 1, bubbles: true }));
  event('pointerdown', 0, 0);
  // Towards the square's corner (20, -20): 14 mm right and 10 mm down of the anchor.
  const px = documents.view.getState().viewport.scale;
  for (let k = 1; k <= 6; k++) {
    event('pointermove', (k / 6) * 13.6 * px, (k / 6) * 10.2 * px);
    await frame();
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  report('nodes');
}
