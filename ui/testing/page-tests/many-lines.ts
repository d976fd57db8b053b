// The page-test scenario "lines-<lang>-<theme>[-webgl]": the window opens a design
// of 400 open running lines with the stitch view on, waits until every line
// is in the stitch picture, zooms a few times so that the picture is drawn
// again, and reports "lines" with the number drawn; "webgl" asks for the
// WebGL2 painter even where the page would take the 2D one. A script starts the
// real window with it many times in a row to catch a fault of the page's
// engine that shows once in a hundred starts; the page's errors reach the
// window's output with the console.
import type { WindowDocuments } from '../../app/document-session';
import type { DesignObject } from '../../model/project';

const LINES = 400;
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));

function drawnCount(documents: WindowDocuments): number {
  return documents.view.getState().stitchPictureIds.split('\n').filter((id) => id !== '').length;
}

export async function showManyLines(documents: WindowDocuments, painter: string | undefined, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  const { core, editor, view } = documents;
  if (painter === 'webgl') localStorage.setItem('hemforge.stitchPainter', 'webgl');
  view.getState().setLiveCalc(true);
  view.getState().setStitchView(true);
  const fresh = core.newProject({});
  const anchor = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
  const objects = Array.from({ length: LINES }, (_, i): DesignObject => {
    const y = -45 + (i * 90) / LINES;
    return {
      id: `line-${i}`,
      name: `Line ${i + 1}`,
      path: { subpaths: [{ closed: false, anchors: [anchor(-40, y), anchor(0, y + (i % 2 ? 3 : -3)), anchor(40, y)] }] },
      colorId: fresh.palette[i % fresh.palette.length]!.id,
      params: { ...core.defaultStitchParams('running'), stitchLenMm: 2.5 } as DesignObject['params'],
      visible: true,
      locked: false,
    };
  });
  editor.getState().openProjectInNewTab({ ...fresh, designName: 'Four hundred lines', objects });
  for (let i = 0; i < 1200 && drawnCount(documents) < LINES; i++) await pause(50);
  for (const factor of [1.5, 1.5, 2, 0.5, 0.25]) {
    const { viewport } = view.getState();
    view.getState().setViewport({ ...viewport, scale: viewport.scale * factor });
    await frame();
  }
  const renderer = document.querySelector('.ss-stitch-canvas')?.getAttribute('data-renderer') ?? null;
  report('lines', { drawn: drawnCount(documents), renderer });
}
