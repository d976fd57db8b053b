// The page-test scenario "threads-<lang>-<theme>-<catalog|suggest>": the
// window with a thread dialog open as a person opens it from the design
// panel's palette, over a design of three coloured squares: the catalogue
// (Isacord 40 by colour, two threads chosen) or the suggestions (from SULKY 40).
import type { WindowDocuments } from '../../app/document-session';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function until<T>(probe: () => T | null | undefined, what: string): Promise<T> {
  for (let i = 0; i < 200; i++) {
    const found = probe();
    if (found) return found;
    await pause(50);
  }
  throw new Error(`${what} did not appear`);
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
  editor.getState().openProjectInNewTab({ ...fresh, designName: 'Squares', objects: [square('a', -30, 1), square('b', -8, 2), square('c', 14, 3)] });
}

const buttonWith = (text: string, root: ParentNode = document) => [...root.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === text);

function choose(select: HTMLSelectElement, value: string): void {
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

export async function showThreadDialog(documents: WindowDocuments, which: string | undefined, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  openSquares(documents);
  documents.stitchFiles.getState().setActive(null);
  const rail = await until(() => document.querySelector<HTMLButtonElement>('.sidebar-rail-btn[data-panel="design"]'), 'the rail button');
  if (!rail.classList.contains('active')) rail.click();
  const opener = await until(() => buttonWith(translate(which === 'suggest' ? 'threads.suggest' : 'threads.addThread')), 'the palette button');
  opener.click();
  const dialog = await until(() => document.querySelector<HTMLElement>('[role="dialog"]'), 'the dialog');
  if (which === 'suggest') choose(dialog.querySelector('select')!, 'sulky-40');
  const cards = await until(() => (dialog.querySelectorAll('.thread-card[data-thread-id]').length > 0 ? dialog.querySelectorAll<HTMLButtonElement>('.thread-card[data-thread-id]') : null), 'the thread cards');
  if (which === 'suggest') [...dialog.querySelectorAll<HTMLElement>('.thread-suggest-group')].forEach((g) => g.querySelector<HTMLButtonElement>('.thread-card[data-thread-id]')?.click());
  else for (const card of [cards[40], cards[120]]) card?.click();
  await pause(800);
  report('shown', { which, title: dialog.getAttribute('aria-label'), cards: dialog.querySelectorAll('.thread-card').length });
}
