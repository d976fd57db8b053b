// The page-test scenario "strips-<lang>-<theme>-<strip>": three squares in
// a fresh tab with one of the arrangement strips open over the canvas, for
// the window screenshots: "linear" (the first square in three columns and
// two rows, its copies on the canvas) or "spread" (all three spread apart
// by 60 %). Reports "shown" once the strip stands.
import type { WindowDocuments } from '../../app/document-session';
import { startEditor } from '../../app/start-editor';
import type { DesignObject } from '../../model/project';
import { pause, until } from './small-dialogs';

function openSquares(documents: WindowDocuments): void {
  const { core, editor } = documents;
  const fresh = core.newProject({});
  const square = (id: string, x: number, y: number, colour: number): DesignObject => ({
    id,
    name: id,
    path: { subpaths: [{ closed: true, anchors: [[x, y], [x + 14, y], [x + 14, y + 14], [x, y + 14]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
    colorId: fresh.palette[colour % fresh.palette.length]!.id,
    params: core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  });
  editor.getState().openProjectInNewTab({
    ...fresh,
    designName: 'Squares',
    // Below the strip, in colours that stand out on either canvas.
    objects: [square('a', -45, 0, 2), square('b', -10, 35, 3), square('c', 30, 28, 4)],
  });
}

export async function showStrip(documents: WindowDocuments, which: string | undefined, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  openSquares(documents);
  await pause(1200);
  const { editor } = documents;
  // The window's own strips, as the properties panel and the object list open them.
  const sessions = (await startEditor()).sessions;
  if (!sessions) throw new Error('the window runs no arrangement strips');
  const open = () => {
    if (which === 'spread') {
      editor.getState().setSelection(['a', 'b', 'c']);
      sessions.spread.getState().open();
      sessions.spread.getState().setPercent(60, true);
    } else {
      editor.getState().setSelection(['a']);
      sessions.linear.getState().open();
      sessions.linear.getState().setField('countX', 3, true);
      sessions.linear.getState().setField('countY', 2, true);
      sessions.linear.getState().setField('gapX', 4, true);
      sessions.linear.getState().setField('gapY', 4, true);
    }
  };
  // A strip closes when the design changes under it, as the new tab's first upkeep may still do: open it until it stays.
  for (let attempt = 0; attempt < 5; attempt++) {
    open();
    await pause(800);
    if (document.querySelector('[data-section$="strip"]')) break;
  }
  await until(() => document.querySelector('[data-section$="strip"]'), 'the strip');
  report('shown', { which });
}
