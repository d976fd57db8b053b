// The page-test scenario "smalldialog-<lang>-<theme>-<dialog>": the window
// with one of its small dialogs open as a person opens it, for the window
// screenshots: "hoop" (on a design whose hoop is no listed one, so the
// custom size shows), "grid" (three squares selected), "matrix", "quilt"
// (the test matrix in quilt mode), "shortcuts", "about" ("about-<start>" on the legal
// tab whose id starts so), "jef" (the notice
// of a JEF export of squares with a machine stop), "help<page id>" (the icon
// help on that page, "helptools" …; the page address needs "?iconhelp") and
// "settings-<tab>" (the settings on one of its tabs; "-end" behind it scrolls
// the tab to its end).
import type { WindowDocuments } from '../../app/document-session';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';

export const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function until<T>(probe: () => T | null | undefined, what: string): Promise<T> {
  for (let i = 0; i < 200; i++) {
    const found = probe();
    if (found) return found;
    await pause(50);
  }
  throw new Error(`${what} did not appear`);
}

async function chooseMenuItem(menu: 'toolbar.file' | 'toolbar.edit', item: Parameters<typeof translate>[0]): Promise<void> {
  const button = await until(() => [...document.querySelectorAll<HTMLButtonElement>('.toolbar-menu')].find((b) => b.textContent?.includes(translate(menu))), 'the menu');
  button.click();
  const entry = await until(() => [...document.querySelectorAll<HTMLButtonElement>('.menu-item')].find((b) => b.textContent === translate(item)), 'the menu item');
  entry.click();
}

function openSquares(documents: WindowDocuments): void {
  const { core, editor } = documents;
  const fresh = core.newProject({});
  const square = (id: string, x: number, colour: number): DesignObject => ({
    id,
    name: id,
    path: { subpaths: [{ closed: true, anchors: [[x, -8], [x + 16, -8], [x + 16, 8], [x, 8]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
    colorId: fresh.palette[colour % fresh.palette.length]!.id,
    params: core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  });
  editor.getState().openProjectInNewTab({
    ...fresh,
    designName: 'Squares',
    hoop: { name: 'Werkstatt (133 × 187 mm)', widthMm: 133, heightMm: 187 },
    objects: [square('a', -30, 1), square('b', -8, 2), square('c', 14, 3)],
  });
  editor.getState().setSelection(['a', 'b', 'c']);
}

export async function showSmallDialog(documents: WindowDocuments, which: string | undefined, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  openSquares(documents);
  await pause(1500);
  if (which === 'hoop') (await until(() => document.querySelector<HTMLButtonElement>('.hoop-btn'), 'the hoop button')).click();
  if (which === 'grid') await chooseMenuItem('toolbar.edit', 'grid.menu');
  if (which === 'matrix' || which === 'quilt') await chooseMenuItem('toolbar.file', 'toolbar.testMatrix');
  if (which === 'shortcuts') await chooseMenuItem('toolbar.file', 'shortcuts.title');
  if (which?.startsWith('about')) {
    await chooseMenuItem('toolbar.file', 'about.menu');
    // "about-<start>" chooses the legal tab whose id starts so ("about-t": thirdParty), as the host takes short scenario names of letters only.
    const start = which.slice('about-'.length);
    if (start) (await until(() => document.querySelector<HTMLButtonElement>(`.about-tab[id^="about-tab-${start}"]`), `the legal tab ${start}`)).click();
  }
  if (which?.startsWith('settings')) await showSettingsTab(which);
  if (which === 'jef') {
    const state = documents.editor.getState();
    const [first, ...rest] = state.project.objects;
    state.commit({ ...state.project, objects: [{ ...first!, stopAfter: true }, ...rest] });
    void documents.exports.run({ kind: 'format', format: 'jef' });
    await until(() => document.querySelector('.jef-stop-notice'), 'the JEF stop notice');
  }
  if (which?.startsWith('help')) {
    const page = Math.max(0, ['tools', 'shape', 'view', 'objects'].indexOf(which.slice('help'.length)));
    (await until(() => window.__iconHelpShot, 'the icon help hook'))(page);
    await until(() => document.querySelector('.icon-help-label'), 'the icon help labels');
    await pause(500);
    report('shown', { which, labels: document.querySelectorAll('.icon-help-label').length });
    return;
  }
  const dialog = await until(() => document.querySelector('[role="dialog"]'), 'the dialog');
  if (which === 'quilt') {
    const mode = dialog.querySelector<HTMLSelectElement>('select')!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!;
    setValue.call(mode, 'quilt');
    mode.dispatchEvent(new Event('change', { bubbles: true }));
  }
  await pause(1000);
  report('shown', { which, title: dialog.getAttribute('aria-label') });
}

async function showSettingsTab(which: string): Promise<void> {
  const [, tab = 'general', end] = which.split('-');
  await chooseMenuItem('toolbar.file', 'settings.menu');
  const label = translate(`settings.tab.${tab}` as Parameters<typeof translate>[0]);
  const button = await until(() => [...document.querySelectorAll<HTMLButtonElement>('.settings-rail-tab')].find((b) => b.textContent === label), 'the settings tab');
  button.click();
  await pause(300);
  const pane = document.querySelector<HTMLElement>('.settings-pane');
  if (end && pane) pane.scrollTop = pane.scrollHeight;
}
