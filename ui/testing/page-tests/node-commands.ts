// The page-test scenarios "nodes-<lang>-<theme>-menu" and "-bar": two
// lines and an appliqué hexagon with one cover gap, edited with the node
// tool, three neighbouring anchors of the hexagon chosen; "menu" opens the
// context menu on the middle one, "bar" shows the window as a touch-first
// device sees it, with the context bar's node row. For the window
// screenshots of the node commands.
import type { Anchor } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { WindowDocuments } from '../../app/document-session';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const corner = (x: number, y: number): Anchor => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });

/** The page as a touch-first device shows it: touch points and a coarse pointer. */
function actTouchFirst(): void {
  Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { configurable: true, get: () => 5 });
  const media = window.matchMedia.bind(window);
  window.matchMedia = (query: string) => {
    const list = media(query);
    if (query.includes('coarse')) Object.defineProperty(list, 'matches', { get: () => true });
    return list;
  };
}

function design(documents: WindowDocuments): DesignObject[] {
  const { core, editor } = documents;
  const palette = editor.getState().project.palette;
  const object = (id: string, closed: boolean, anchors: Anchor[], params: StitchParams, colour: number): DesignObject => ({
    id,
    name: id,
    path: { subpaths: [{ closed, anchors }] },
    colorId: palette[colour % Math.max(1, palette.length)]?.id ?? '',
    params,
    visible: true,
    locked: false,
  });
  const hexagon = Array.from({ length: 6 }, (_, i) => corner(-20 + 20 * Math.cos((i * Math.PI) / 3), 15 + 20 * Math.sin((i * Math.PI) / 3)));
  const applique = { ...core.defaultStitchParams('applique'), coverGaps: [{ sub: 0, from: 2, to: 3 }] } as StitchParams;
  return [
    object('left', false, [corner(-40, -30), corner(-26, -40), corner(-10, -30)], core.defaultStitchParams('running'), 1),
    object('right', false, [corner(10, -30), corner(26, -40), corner(40, -30)], core.defaultStitchParams('running'), 2),
    object('patch', true, hexagon, applique, 3),
  ];
}

function pointer(type: string, x: number, y: number, shiftKey: boolean): void {
  const host = document.querySelector('.ss-canvas-wrap')!;
  const init = { clientX: x, clientY: y, pointerId: 7, pointerType: 'mouse', isPrimary: true, button: 0, buttons: type === 'pointerup' ? 0 : 1, shiftKey, bubbles: true };
  host.dispatchEvent(new PointerEvent(type, init));
}

function centreOf(key: string): { x: number; y: number; element: Element } {
  const element = document.querySelector(`[data-node="${key}"]`)!;
  const box = element.getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, element };
}

export async function showNodeCommands(documents: WindowDocuments, variant: string, report: (step: string) => void): Promise<void> {
  const { editor } = documents;
  if (variant === 'bar') actTouchFirst();
  editor.getState().addObjects(design(documents));
  editor.getState().setSelection(['left', 'right', 'patch']);
  editor.getState().setTool('node');
  await pause(300);
  for (const [i, key] of ['patch:0:5', 'patch:0:0', 'patch:0:1'].entries()) {
    const { x, y } = centreOf(key);
    pointer('pointerdown', x, y, i > 0);
    pointer('pointerup', x, y, i > 0);
    await pause(80);
  }
  if (variant === 'menu') {
    const { x, y, element } = centreOf('patch:0:0');
    element.dispatchEvent(new MouseEvent('contextmenu', { clientX: x, clientY: y, button: 2, bubbles: true, cancelable: true }));
  }
  await pause(500);
  report('nodes');
}
