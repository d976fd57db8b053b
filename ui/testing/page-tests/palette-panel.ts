// The page-test scenario "palette-<lang>-<theme>-<panel|picker|defaults|editor>": the
// window over a design of three coloured squares whose palette holds two
// catalogue threads, with two stored templates: the design panel's palette
// ("panel"), the template picker opened from it with one template chosen
// ("picker"), the settings' colours tab ("defaults"), or that tab with a
// template open in the template editor ("editor").
import type { WindowDocuments } from '../../app/document-session';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { TEMPLATES_KEY } from '../../panels/PalettePanel/palette-templates';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function until<T>(probe: () => T | null | undefined, what: string): Promise<T> {
  for (let i = 0; i < 200; i++) {
    const found = probe();
    if (found) return found;
    await pause(50);
  }
  throw new Error(`${what} did not appear`);
}

const buttonWith = (text: string, root: ParentNode = document) => [...root.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === text);

const THREADS = [
  { id: 'catalog:sulky-40:502', name: 'Cornsilk', hex: '#efc810', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' } },
  { id: 'catalog:sulky-40:505', name: 'Deep Arctic Sky', hex: '#0c082d', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '505' } },
];

const TEMPLATES = {
  version: 1,
  templates: [
    { id: 'spring', name: 'Frühlingswiese mit Vergissmeinnicht', colors: ['#f4d03f', '#58d68d', '#5dade2', '#af7ac5', '#f5b7b1', '#ffffff', '#1e8449'].map((hex, i) => ({ id: `s${i}`, name: hex, hex })) },
    { id: 'sea', name: 'Sea', colors: ['#102060', '#108080', '#40a0c0', '#e0f0f0'].map((hex, i) => ({ id: `w${i}`, name: hex, hex })) },
  ],
};

function openSquares(documents: WindowDocuments): void {
  const { core, editor } = documents;
  const fresh = core.newProject({});
  const palette = [...fresh.palette, ...THREADS];
  const square = (id: string, x: number, colorId: string): DesignObject => ({
    id,
    name: id,
    path: { subpaths: [{ closed: true, anchors: [[x, -8], [x + 16, -8], [x + 16, 8], [x, 8]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
    colorId,
    params: core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  });
  editor.getState().openProjectInNewTab({
    ...fresh,
    palette,
    designName: 'Squares',
    objects: [square('a', -30, palette[1]!.id), square('b', -8, THREADS[0]!.id), square('c', 14, THREADS[1]!.id)],
  });
}

export async function showPalette(documents: WindowDocuments, which: string | undefined, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  localStorage.setItem(TEMPLATES_KEY, JSON.stringify(TEMPLATES));
  openSquares(documents);
  documents.stitchFiles.getState().setActive(null);
  if (which === 'editor' || which === 'defaults') {
    const file = await until(() => [...document.querySelectorAll<HTMLButtonElement>('.toolbar-menu')].find((b) => b.textContent?.includes(translate('toolbar.file'))), 'the menu');
    file.click();
    (await until(() => [...document.querySelectorAll<HTMLButtonElement>('.menu-item')].find((b) => b.textContent === translate('settings.menu')), 'the settings item')).click();
    (await until(() => [...document.querySelectorAll<HTMLButtonElement>('.settings-rail-tab')].find((b) => b.textContent === translate('settings.tab.colors')), 'the colours tab')).click();
    await until(() => document.querySelector<HTMLElement>('.palette-template-card[data-template-id="spring"]'), 'the template card');
    if (which === 'defaults') document.querySelector<HTMLButtonElement>('.palette-card-pick')?.click();
  }
  if (which === 'editor') {
    document.querySelector<HTMLElement>('.palette-template-card[data-template-id="spring"]')!.querySelector<HTMLButtonElement>('button')!.click();
    (await until(() => [...document.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent === translate('threads.editTemplate')), 'the edit item')).click();
    await until(() => document.querySelector('.palette-template-editor'), 'the template editor');
  }
  if (which === 'panel' || which === 'picker') {
    const rail = await until(() => document.querySelector<HTMLButtonElement>('.sidebar-rail-btn[data-panel="design"]'), 'the rail button');
    if (!rail.classList.contains('active')) rail.click();
    const palette = await until(() => document.querySelector<HTMLElement>('.design-palette'), 'the palette');
    palette.scrollIntoView({ block: 'start' });
    if (which === 'picker') {
      (await until(() => buttonWith(translate('threads.addFromTemplate')), 'the template button')).click();
      const dialog = await until(() => document.querySelector<HTMLElement>('.palette-template-picker'), 'the picker');
      dialog.querySelector<HTMLButtonElement>('[role="radio"]')?.click();
    }
  }
  await pause(800);
  report('shown', { which });
}
