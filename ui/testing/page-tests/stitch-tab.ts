// The page-test scenario "stitchtab-<lang>-<theme>": a stitch file of rows
// with a pasted square stitched into it and selected: first in the canvas's
// transform frame ("stitchframe"), then with the Edit menu open
// ("stitchmenu"), then while the next paste is stitched in the worker
// ("stitchbusy"), then with the shape panel floating ("stitchfloat"), for
// the window screenshots of the stitch-file tab.
import { translate } from '../../messages/i18n';
import { shapePanelPlace } from '../../panels/ObjectList/StitchShapePanel';
import type { WindowDocuments } from '../../app/document-session';

export async function showStitchTab(documents: WindowDocuments, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  const { core, stitchFiles } = documents;
  const stitches = Array.from({ length: 61 }, (_, row) => [row % 2 ? 20 : -20, row * 0.5 - 15] as const).flatMap(([x, y]) => [
    { x: -x, y, cmd: 'stitch' as const },
    { x, y, cmd: 'stitch' as const },
  ]);
  stitchFiles.getState().openPlan('rows.dst', 'dst', [{ id: 'rows', color: { id: 'c1', name: 'Blue', hex: '#2a5cc8' }, stitches }]);
  const anchors = [[25, -10], [45, -10], [45, 10], [25, 10]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
  const square = { id: 'square', name: 'Square', path: { subpaths: [{ closed: true, anchors }] }, colorId: 'red', params: core.defaultStitchParams('fill'), visible: true, locked: false };
  const pasted = await stitchFiles.getState().addLiveObjects([{ object: square, color: { id: 'red', name: 'Red', hex: '#d03030' } }]);
  // The pasted square stands selected in the canvas's transform frame until the menu opens.
  await pause(2500);
  report('stitchframe', { pasted, selected: stitchFiles.getState().active()?.selectedIds.length ?? 0 });
  const edit = [...document.querySelectorAll<HTMLButtonElement>('.toolbar-menu')].find((menu) => menu.textContent?.includes(translate('toolbar.edit')));
  // The script photographs the window a few seconds after the terms; each screen stands well past that.
  await pause(2500);
  edit?.click();
  await pause(500);
  const { liveWorkError, tabs } = stitchFiles.getState();
  report('stitchmenu', { pasted, liveWorkError, tabs: tabs.length });
  await pause(8000);
  edit?.click();
  // The worker answers a square at once: the busy state of a long paste is held as it stands while one runs.
  stitchFiles.setState({ liveWorkBusy: true });
  await pause(1500);
  report('stitchbusy');
  await pause(3000);
  edit?.click();
  stitchFiles.setState({ liveWorkBusy: false });
  shapePanelPlace.getState().setFloating(true);
  await pause(1500);
  report('stitchfloat');
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
