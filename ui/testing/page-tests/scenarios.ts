// The scenarios of the page's test hook (see page-test.ts). Each step is
// reported on the console as one line "tsr-page-test {json}", which the
// window writes to its output under TESSARYN_WEBVIEW_CONSOLE=1, so that a
// script driving the real window can follow it.
//
//   "report": reports the restored state once the window is ready.
//   "edit":   then edits the tab of the file given on the command line and
//             reports "autosaved" once that edit is in the session slot.
//   "save":   then saves that tab to its file and reports "saving" and "saved".
//   "props-<id>-<theme>[-mode]": then selects the object <id> ("none":
//             nothing) of the tab of the file given on the command line, in
//             the theme "dark" or "light", scrolls the properties panel to
//             the stitch-mode section with "mode" (to the shape parameters
//             with "shape", to the width-profile editor with "profile"),
//             and reports "selected",
//             so that a script can photograph the panel.
//   "panels": then opens the direction test design with two squares beside
//             it, in the theme and with the sidebar panel named after the
//             language ("panels-de-light-design", "panels-en-dark-manual":
//             design, grid or manual re-hooping, preview; "image" adds a
//             turned background picture and selects it), and reports "shown".
//   "rulers-<view>-<theme>": then, over e2e/fixtures/snap-sample.tsr given
//             on the command line, holds a square in a drag beside the row
//             ("guides"), or opens the add-colour picker ("picker") with its
//             pipette waiting ("pipette"); see rulers.ts.
//   "freehand-<view>-<theme>": then draws freehand with live stitches and
//             holds a satin stroke ("live"), opens the draw-colour pop-up
//             ("colours") or holds the width slider ("width"); see
//             freehand.ts.
//   "dialogs": then opens a design of a few lines with the redwork dialog
//             over it, or a stitch document with the resize dialog
//             ("dialogs-de-dark-redwork", "dialogs-en-light-resize"), and
//             reports "shown".
//   "strips-<lang>-<theme>-<strip>": then opens the rows-and-columns or
//             the spread strip over three squares; see strips.ts.
//   "smalldialog-<lang>-<theme>-<dialog>": then opens the hoop, grid,
//             test matrix, shortcuts or about dialog over a design of three
//             squares and reports "shown"; see small-dialogs.ts.
//   "terms-<lang>-<theme>[-declined]": leaves the terms gate of a first start
//             standing (after pressing Decline) and reports "shown".
//   "settings-<lang>-<theme>-<tab>[-end]": the same with the settings dialog
//             open on one tab, scrolled to its end with "-end" (the host
//             takes scenario names of at most 32 characters).
//   "threads-<lang>-<theme>-<catalog|suggest>": then opens the thread
//             catalogue or the thread suggestions from the design panel's
//             palette and reports "shown"; see thread-dialogs.ts.
//   "palette-<lang>-<theme>-<panel|picker|defaults|editor>": the design's
//             palette, the template picker, the default palette or the
//             template editor, then reports
//             "shown"; see palette-panel.ts.
//   "checks-<lang>-<theme>": then opens the check panel over a design with
//             findings, clicks the first one and reports "checks"; see checks.ts.
//   "lines-<lang>-<theme>": then opens 400 running lines with the stitch
//             view on, zooms and reports "lines"; see many-lines.ts.
//   "nodes-<lang>-<theme>": then shows the node tool holding a drag that
//             snaps to another shape's corner, and reports "nodes".
//             With "-menu" or "-bar" behind it, the node commands instead: the
//             context menu on an appliqué's anchor, or the touch context bar's
//             node row (see node-commands.ts).
//   "drafts-<lang>-<theme>-<node|move>": then, over the stitch picture of
//             "picture", holds a node drag or a select-tool move in the
//             middle of its drag (drafts.ts), and reports "drafts".
//   "joined-<lang>-<theme>[-nodes]": then shows a connected symmetry shape
//             with its region buttons and shading, with "nodes" under the
//             node tool holding a drag, and reports "joined".
//   "joindraw-<lang>-<theme>": then draws into a region of a connected
//             symmetry, one stroke added and one held, and reports "joined".
//   "closetab-<lang>-<theme>": then edits the tab of the file given on the
//             command line, opens a second tab and presses the edited tab's
//             close button, so that the window asks about the unsaved
//             changes, and reports "asked".
//   "stitchtab-<lang>-<theme>": then shows a stitch file with a pasted
//             shape and its Edit menu open ("stitchmenu"), then while a
//             paste is stitched ("stitchbusy"), then with the shape panel
//             floating ("stitchfloat").
//   "stitchplay-<lang>-<theme>": then shows a stitch file of three patches
//             with its preview playing, and reports "stitchplay".
// A language code behind a hyphen ("edit-de") chooses the interface
// language first, as the language choice of the settings does, so that the
// next start shows it.
import { DESIGN_SLOT } from '../../documents/autosave';
import { useAppearance } from '../../host/appearance';
import { randomUuid } from '../../host/page-helpers';
import { directionTestProject } from '../../actions/direction-test';
import { isSupportedLocale, setLocale, translate } from '../../messages/i18n';
import { flushRecoveryWrites } from '../../documents/recovery-storage';
import type { DesignObject } from '../../model/project';
import type { CalcFailureStore } from '../../preview/calc-failures';
import { type WindowDocuments, documentSession } from '../../app/document-session';
import { windowShell } from '../../app/start-editor';
import type { ShellStore } from '../../window/shell-store';
import type { ViewStore } from '../../editor/view-store';
import { showRulerScenario } from './rulers';
import { showFreehandScenario } from './freehand';
import { showManyLines } from './many-lines';
import { showNodeTool } from './nodes';
import { showNodeCommands } from './node-commands';
import { holdDraftGesture } from './drafts';
import { showJoined } from './joined';
import { showJoinedDrawing } from './joined-drawing';
import { showStitchTab } from './stitch-tab';
import { showStitchPlayback } from './stitch-play';
import { showSmallDialog } from './small-dialogs';
import { showThreadDialog } from './thread-dialogs';
import { showPalette } from './palette-panel';
import { showChecks } from './checks';
import { showStrip } from './strips';

export interface PageState {
  readonly restored: boolean;
  readonly toast: string | null;
  readonly tabs: readonly { readonly name: string; readonly objects: number; readonly filePath: string | null }[];
}

declare global {
  interface Window {
    __tsrPage?: { documents: WindowDocuments; failures: CalcFailureStore; view: ViewStore; shell: ShellStore; state(): PageState };
  }
}

export const EDIT_NAME = 'Rose edited';

function report(step: string, extra: Record<string, unknown> = {}): void {
  console.info(`tsr-page-test ${JSON.stringify({ step, ...extra })}`);
}

function stateOf(documents: WindowDocuments, restored: boolean): PageState {
  const editor = documents.editor.getState();
  const tabs = editor.tabs.map((id) => {
    const tab = id === editor.activeTabId ? editor : editor.sessions[id]!;
    return { name: tab.project.designName, objects: tab.project.objects.length, filePath: tab.filePath };
  });
  return { restored, toast: document.querySelector('.toast')?.textContent ?? null, tabs };
}

async function until<T>(probe: () => T | null | undefined, what: string): Promise<T> {
  for (let i = 0; i < 600; i++) {
    const value = probe();
    if (value !== null && value !== undefined) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the page test waited in vain for ${what}`);
}

// A square the size of a thumbnail, added to the tab of the opened file.
async function editOpenedTab(documents: WindowDocuments): Promise<void> {
  const editor = documents.editor;
  const tabId = await until(() => editor.getState().tabs.find((id) => {
    const state = editor.getState();
    return (id === state.activeTabId ? state.filePath : state.sessions[id]?.filePath) != null;
  }), 'the opened file');
  editor.getState().switchTab(tabId);
  const anchors = [[0, 0], [12, 0], [12, 12], [0, 12]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
  const square = {
    id: `edit-${Date.now()}`,
    name: 'Page test square',
    path: { subpaths: [{ closed: true, anchors }] },
    colorId: editor.getState().project.palette[0]?.id ?? '',
    params: documents.core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  } as DesignObject;
  editor.getState().addObjects([square]);
  editor.getState().setDesignName(EDIT_NAME);
  await until(() => (documents.storage.getItem(DESIGN_SLOT)?.includes(square.id) ? true : null), 'the autosave');
  await flushRecoveryWrites();
  report('autosaved', { objects: editor.getState().project.objects.length });
}

// The question a person gets who closes a tab with unsaved changes.
async function askToCloseEditedTab(documents: WindowDocuments): Promise<void> {
  const edited = documents.editor.getState().activeTabId;
  documents.editor.getState().newTab();
  documents.editor.getState().switchTab(edited);
  const close = await until(() => document.querySelector<HTMLElement>('.ss-tab.is-active .ss-tab-close'), 'the close button');
  close.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }));
  await until(() => document.querySelector('.modal'), 'the question');
  report('asked', { title: document.querySelector('.modal-title')?.textContent ?? null });
}

async function selectInOpenedTab(documents: WindowDocuments, ids: readonly string[], theme: string, scrollTo: string | null): Promise<void> {
  const { useAppearance } = await import('../../host/appearance');
  useAppearance.getState().setAppearance(theme === 'light' ? 'light' : 'dark');
  const editor = documents.editor;
  const tabId = await until(() => editor.getState().tabs.find((id) => {
    const state = editor.getState();
    return (id === state.activeTabId ? state.filePath : state.sessions[id]?.filePath) != null;
  }), 'the opened file');
  editor.getState().switchTab(tabId);
  editor.getState().setSelection(ids);
  await new Promise((resolve) => setTimeout(resolve, 300));
  if (scrollTo) document.querySelector(scrollTo)?.scrollIntoView({ block: 'start' });
  report('selected', { selection: editor.getState().selection });
}

const square = (documents: WindowDocuments, x: number): DesignObject => ({
  id: randomUuid(),
  name: `Square ${x}`,
  path: { subpaths: [{ closed: true, anchors: [[x, -15], [x + 30, -15], [x + 30, 15], [x, 15]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
  colorId: 'th-black',
  params: documents.core.defaultStitchParams('fill'),
  visible: true,
  locked: false,
});

/** A small picture with a gradient, so that its opacity and turn show. */
function samplePicture(): string {
  const canvas = Object.assign(document.createElement('canvas'), { width: 64, height: 48 });
  const ctx = canvas.getContext('2d')!;
  const gradient = ctx.createLinearGradient(0, 0, 64, 48);
  gradient.addColorStop(0, '#3a7bd5');
  gradient.addColorStop(1, '#f0c27b');
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, 64, 48);
  return canvas.toDataURL('image/png');
}

// The panels of the design as a person would open them, for screenshots of the window.
async function showPanels(documents: WindowDocuments, theme: string | undefined, panel: string | undefined): Promise<void> {
  useAppearance.getState().setAppearance(theme === 'light' ? 'light' : 'dark');
  const fresh = documents.core.newProject({});
  let project = directionTestProject(documents.core, fresh, randomUuid);
  if (panel === 'grid' || panel === 'manual') {
    project = { ...project, objects: [...project.objects, square(documents, -95), square(documents, 65)] };
    if (panel === 'manual') {
      project = { ...project, multiHoopMode: 'manual', manualHoops: [{ x: -110, y: -50, w: 100, h: 100 }, { x: -10, y: -50, w: 100, h: 100, rot: 90 }, { x: 50, y: -50, w: 100, h: 100 }] };
    }
  }
  documents.editor.getState().openProjectInNewTab(project);
  documents.view.getState().setMultiHoop({ enabled: true, mode: panel === 'manual' ? 'manual' : 'grid' });
  documents.stitchFiles.getState().setActive(null);
  if (panel === 'image') {
    documents.editor.getState().setImage({ dataUrl: samplePicture(), xMm: -40, yMm: -30, widthMm: 80, heightMm: 60, opacity: 0.6, visible: true, rotationDeg: 90 });
    documents.editor.getState().selectImage();
  }
  const rail = panel === 'grid' || panel === 'manual' ? 'rehoop' : panel === 'preview' ? 'preview' : panel === 'image' ? 'props' : 'design';
  const button = await until(() => document.querySelector<HTMLButtonElement>(`.sidebar-rail-btn[data-panel="${rail}"]`), 'the rail button');
  if (!button.classList.contains('active')) button.click();
  await new Promise((resolve) => setTimeout(resolve, 1500));
  report('shown', { panel });
}

// A design mirrored on a four-line axis, the axis selected, mirrored
// copies on and the properties panel open: for the window screenshots.
function showSymmetry(documents: WindowDocuments): void {
  const { editor, core } = documents;
  const anchors = [[8, -30], [22, -26], [14, -12]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
  const leaf = {
    id: 'leaf',
    name: 'Leaf',
    path: { subpaths: [{ closed: true, anchors }] },
    colorId: editor.getState().project.palette[0]?.id ?? '',
    params: core.defaultStitchParams('fill'),
    visible: true,
    locked: false,
  } as DesignObject;
  editor.getState().addObjects([leaf]);
  editor.getState().addSymmetryAxis(translate('symmetry.axis'));
  const axisId = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
  editor.getState().editSymmetryAxis(axisId, { count: 4, angleDeg: 0 });
  editor.getState().linkSymmetry(axisId, ['leaf']);
  const { view } = documents;
  editor.getState().setSelection([]);
  view.getState().setSymmetryView(editor.getState().activeTabId, { axisId, selected: true, enabled: true, lastDrawingMode: 'copies' });
  document.querySelector<HTMLButtonElement>('.sidebar-rail-btn[data-panel="props"]:not(.active)')?.click();
  report('symmetry', { objects: editor.getState().project.objects.length });
}

const openLine = (points: readonly (readonly [number, number])[]) => ({
  closed: false,
  anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })),
});

// The two dialogs that work on lines and stitches, as the menus open them.
async function showDialog(documents: WindowDocuments, which: string | undefined): Promise<void> {
  const { core, editor, stitchFiles } = documents;
  if (which === 'resize') {
    // A block of rows 0.5 mm apart, as a fill reads from a machine file.
    const stitches = Array.from({ length: 61 }, (_, row) => [row % 2 ? 20 : -20, row * 0.5 - 15] as const).flatMap(([x, y]) => [
      { x: -x, y, cmd: 'stitch' as const },
      { x, y, cmd: 'stitch' as const },
    ]);
    stitchFiles.getState().openPlan('rows.dst', 'dst', [{ id: 'rows', color: { id: 'c1', name: 'Blue', hex: '#2a5cc8' }, stitches }]);
    stitchFiles.getState().setSelection(['rows']);
    const edit = await until(() => document.querySelectorAll<HTMLButtonElement>('.toolbar-menu')[1], 'the Edit menu');
    edit.click();
    const resize = await until(
      () => [...document.querySelectorAll<HTMLButtonElement>('.menu-item')].find((item) => item.textContent === translate('stitch.resize')),
      'the resize item',
    );
    resize.click();
  } else {
    const project = core.newProject({});
    const [, white, red] = project.palette;
    const line = (id: string, colorId: string, points: readonly (readonly [number, number])[]): DesignObject => ({
      id,
      name: id,
      path: { subpaths: [openLine(points)] },
      colorId,
      params: core.defaultStitchParams('running'),
      visible: true,
      locked: false,
    });
    const objects = [
      line('stem', red!.id, [[0, 30], [0, -20]]),
      line('leaf', red!.id, [[0, 5], [18, -6], [26, -22]]),
      line('leaf2', red!.id, [[0.4, -4], [-16, -14], [-22, -30]]),
      line('ground', white!.id, [[-30, 32], [30, 32]]),
    ];
    editor.getState().openProjectInNewTab({ ...project, designName: 'Flower', objects });
    const { projectRedworkRequest } = await import('../../editor/redwork-request');
    documents.redwork.getState().open(projectRedworkRequest(editor.getState().project, objects.map((o) => o.id)));
  }
  await new Promise((resolve) => setTimeout(resolve, 1500));
  report('shown', { which });
}

// The stitch picture of a small design with a dense fill, a satin, a
// running line and a teddy appliqué: "heat" shows the density heat over
// it, "compare" turns position compensation on with the comparison overlay.
async function showPicture(documents: WindowDocuments, variant: string | undefined): Promise<void> {
  const { core, editor } = documents;
  const at = (points: number[][]) => points.map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
  const object = (id: string, closed: boolean, points: number[][], params: DesignObject['params'], colorId = 'th-black'): DesignObject =>
    ({ id, name: id, path: { subpaths: [{ closed, anchors: at(points) }] }, colorId, params, visible: true, locked: false }) as DesignObject;
  const fresh = core.newProject({});
  const colour = (i: number) => fresh.palette[i % fresh.palette.length]?.id ?? 'th-black';
  const objects = [
    object('dense', true, [[-40, -30], [0, -30], [0, 10], [-40, 10]], { ...core.defaultStitchParams('fill'), spacingMm: 0.12 } as DesignObject['params'], colour(0)),
    object('satin', false, [[10, -30], [30, -10], [40, 20]], core.defaultStitchParams('satin'), colour(1)),
    object('line', false, [[-40, 25], [-10, 35], [20, 25], [40, 35]], core.defaultStitchParams('running'), colour(2)),
    object('patch', true, [[-25, -20], [-5, -20], [-5, 0], [-25, 0]], { ...core.defaultStitchParams('applique'), fabric: 'teddy', fabricHex: '#c98a4b' } as DesignObject['params'], colour(3)),
  ];
  const compare = variant === 'compare';
  const positionCompensation = { enabled: compare, modelVersion: 1 as const, strengthPct: 8, rangeMm: 40, maxShiftMm: 3 };
  editor.getState().openProjectInNewTab({ ...fresh, objects, positionCompensation });
  const { view } = documents;
  view.getState().setLiveCalc(true);
  view.getState().setStitchView(true);
  documents.comparison.getState().set(compare);
  if (variant === 'heat') documents.heat.getState().setPanelOpen(true);
  await until(() => document.querySelector('.ss-stitch-canvas[data-renderer]:not([data-renderer="pending"])'), 'the stitch picture');
  report('picture', { variant });
}

export async function runPageTest(named: string, restored: boolean): Promise<void> {
  const parts = named.split('-');
  const scenario = parts[0];
  // These scenarios name their language second ("panels-<lang>-<theme>-<panel>", "joined-<lang>-<theme>[-nodes]", …); the others end with it.
  const languageSecond = [
    'panels',
    'symmetry',
    'dialogs',
    'nodes',
    'joined',
    'joindraw',
    'picture',
    'drafts',
    'stitchtab',
    'stitchplay',
    'closetab',
    'smalldialog',
    'settings',
    'threads',
    'palette',
    'checks',
    'lines',
    'strips',
    'terms',
  ].includes(scenario ?? '');
  const language = languageSecond ? parts[1] : parts.length > 1 ? parts[parts.length - 1] : undefined;
  const [, , theme, panel] = parts;
  if (isSupportedLocale(language)) setLocale(language);
  if (theme === 'dark' || theme === 'light') useAppearance.getState().setAppearance(theme);
  const documents = await documentSession();
  // A first start shows the terms in front of the editor; the test accepts them as a person would, once either is drawn.
  const front = await until(() => document.querySelector<HTMLElement>('.terms-gate .terms-text, .editor-layout'), 'the terms or the editor');
  // "terms-<lang>-<theme>[-declined]" leaves the gate standing for its screenshot.
  if (scenario === 'terms') {
    if (panel === 'declined') (await until(() => document.querySelector<HTMLButtonElement>('.terms-gate .modal-footer .btn:not(.btn-primary)'), 'the decline button')).click();
    await new Promise((resolve) => setTimeout(resolve, 300));
    report('shown', { gate: front.matches('.terms-text') });
    return;
  }
  if (front.matches('.terms-text')) {
    front.scrollTop = front.scrollHeight;
    front.dispatchEvent(new Event('scroll'));
    const accept = await until(() => document.querySelector<HTMLButtonElement>('.terms-gate .btn-primary:not(:disabled)'), 'the enabled accept button');
    accept.click();
  }
  // Published once the terms are out of the way, so that a test starting on it meets the editor.
  window.__tsrPage = { documents, failures: documents.failures, view: documents.view, shell: windowShell, state: () => stateOf(documents, restored) };
  // The editor and its toast are drawn on the next render.
  await new Promise((resolve) => setTimeout(resolve, 100));
  report('ready', { ...stateOf(documents, restored) });
  try {
    if (scenario === 'panels') await showPanels(documents, theme, panel);
    if (scenario === 'dialogs') await showDialog(documents, panel);
    if (scenario === 'smalldialog') await showSmallDialog(documents, parts.slice(3).join('-') || undefined, report);
    if (scenario === 'settings') await showSmallDialog(documents, ['settings', ...parts.slice(3)].join('-'), report);
    if (scenario === 'threads') await showThreadDialog(documents, panel, report);
    if (scenario === 'palette') await showPalette(documents, panel, report);
    if (scenario === 'checks') await showChecks(documents, report);
    if (scenario === 'lines') await showManyLines(documents, panel, report);
    if (scenario === 'strips') await showStrip(documents, panel, report);
    if (scenario === 'edit' || scenario === 'save' || scenario === 'closetab') await editOpenedTab(documents);
    if (scenario === 'closetab') await askToCloseEditedTab(documents);
    if (scenario === 'props') {
      const [, id = 'none', theme = 'dark', place] = parts;
      const places: Record<string, string> = { mode: '.props-mode', shape: '.props-shape', profile: '.width-profile' };
      const scrollTo = (place && places[place]) ?? null;
      await selectInOpenedTab(documents, id === 'none' ? [] : [id], theme, scrollTo);
    }
    if (scenario === 'symmetry') showSymmetry(documents);
    if (scenario === 'rulers') await showRulerScenario(documents, parts[1]);
    if (scenario === 'nodes' && !panel) await showNodeTool(documents, (step) => report(step));
    if (scenario === 'nodes' && panel) await showNodeCommands(documents, panel, (step) => report(step));
    if (scenario === 'joined') await showJoined(documents, theme === 'dark', parts[3] === 'nodes', (step) => report(step));
    if (scenario === 'joindraw') await showJoinedDrawing(documents, (step) => report(step));
    if (scenario === 'freehand') await showFreehandScenario(documents, parts[1]);
    if (scenario === 'stitchtab') await showStitchTab(documents, report);
    if (scenario === 'stitchplay') await showStitchPlayback(documents, report);
    if (scenario === 'picture') await showPicture(documents, panel);
    if (scenario === 'drafts') {
      await showPicture(documents, undefined);
      await holdDraftGesture(documents, panel);
      report('drafts', { gesture: panel });
    }
    if (scenario === 'save') {
      report('saving');
      await documents.saves.saveFront('save');
      report('saved', { filePath: documents.editor.getState().filePath });
    }
  } catch (error) {
    report('failed', { message: error instanceof Error ? error.message : String(error) });
  }
}
