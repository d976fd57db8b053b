// The page-test scenario "joined-<lang>-<theme>[-nodes]": a leaf joined
// over a three-line axis into one connected shape, connected-shape drawing
// on with region 2 chosen and the view zoomed out so that every region
// button fits, on the dark canvas in the dark theme; with "nodes", the
// shape selected under the node tool and one node of a mirrored variant
// held in a drag, for the window screenshots.
import type { DesignObject } from '../../model/project';
import { translate } from '../../messages/i18n';
import type { WindowDocuments } from '../../app/document-session';
import { corner, smooth } from './nodes';

// Timers rather than animation frames: a window in the background may hold its frames back.
const pause = (ms = 60) => new Promise((resolve) => setTimeout(resolve, ms));

export async function showJoined(documents: WindowDocuments, dark: boolean, withNodes: boolean, report: (step: string) => void): Promise<void> {
  const { editor, core } = documents;
  editor.getState().addSymmetryAxis(translate('symmetry.axis'));
  const axisId = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
  editor.getState().editSymmetryAxis(axisId, { count: 3, angleDeg: 0 });
  const axis = editor.getState().project.symmetryAxes![axisId] as { center: { x: number; y: number }; angleDeg: number; count: number };
  // A leaf leaning on the first mirror line, so that its mirrored halves join there.
  const leaf: DesignObject = {
    id: 'leaf',
    name: 'Leaf',
    path: { subpaths: [{ closed: true, anchors: [corner(4, 0), smooth(22, 9, 5, -3), corner(34, 0)] }] },
    colorId: editor.getState().project.palette[3]?.id ?? editor.getState().project.palette[0]!.id,
    params: core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  };
  const sector = core.symmetrySector(axis, { x: 20, y: 3 });
  const state = editor.getState();
  state.loadProject(core.createJoinedSymmetry({ ...state.project, objects: [leaf] }, axisId, ['leaf'], sector));
  const { view } = documents;
  // The dark theme shows the dark canvas, whose shading differs.
  view.getState().setDarkCanvas(dark);
  let element: HTMLElement | null = null;
  for (let tries = 0; tries < 100 && !element; tries++) {
    await pause(100);
    element = document.querySelector<HTMLElement>('.ss-canvas-frame');
  }
  if (!element) return;
  const frame = element.getBoundingClientRect();
  const { scale, tx, ty } = view.getState().viewport;
  const zoom = 0.62;
  const [cx, cy] = [frame.width / 2, frame.height / 2];
  view.getState().setViewport({ scale: scale * zoom, tx: cx - (cx - tx) * zoom, ty: cy - (cy - ty) * zoom });
  await pause(200);
  view.getState().setSymmetryView(editor.getState().activeTabId, {
    axisId,
    enabled: false,
    joined: true,
    lastDrawingMode: 'joined',
    sector: 1,
    regionAxisCount: 3,
    regionLocked: false,
  });
  await pause(200);
  if (withNodes) await holdNodeDrag(documents);
  report('joined');
}

async function holdNodeDrag({ editor }: WindowDocuments): Promise<void> {
  editor.getState().setSelection(editor.getState().project.objects.map((o) => o.id));
  editor.getState().setTool('node');
  await pause(200);
  const node = document.querySelector('[data-node*="/joined-node/3:"]') ?? document.querySelector('[data-node*="/joined-node/"]');
  if (!node) return;
  const box = node.getBoundingClientRect();
  const host = document.querySelector<HTMLElement>('.ss-canvas-wrap')!;
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  const event = (type: string, dx: number, dy: number) =>
    host.dispatchEvent(new PointerEvent(type, { clientX: x + dx, clientY: y + dy, pointerId: 7, button: 0, buttons: 1, bubbles: true }));
  event('pointerdown', 0, 0);
  // Up and right in the mirrored variant: the source's curve swells away from the mirror line.
  for (let k = 1; k <= 6; k++) {
    event('pointermove', k * 3, -k * 4);
    await pause();
  }
  await pause(800);
}
