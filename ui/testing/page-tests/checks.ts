// The page-test scenario "checks-<lang>-<theme>": the window with the check
// panel open over a design with findings (a fill stacked on another, a very
// dense fill, a fill beyond the hoop), its first finding clicked so that its
// object is selected and its spot pinged, for the window screenshots.
import type { WindowDocuments } from '../../app/document-session';
import type { DesignObject } from '../../model/project';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function until<T>(probe: () => T | null | undefined, what: string): Promise<T> {
  for (let i = 0; i < 600; i++) {
    const found = probe();
    if (found) return found;
    await pause(50);
  }
  throw new Error(`${what} did not appear`);
}

function openFindings(documents: WindowDocuments): void {
  const { core, editor, view } = documents;
  const fresh = core.newProject({});
  const fill = core.defaultStitchParams('fill');
  const square = (id: string, x: number, y: number, size: number, colour: number, params: DesignObject['params'] = fill): DesignObject => ({
    id,
    name: id,
    path: { subpaths: [{ closed: true, anchors: [[x, y], [x + size, y], [x + size, y + size], [x, y + size]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
    colorId: fresh.palette[colour % fresh.palette.length]!.id,
    params,
    visible: true,
    locked: false,
  });
  view.getState().setLiveCalc(true);
  // One hoop of 130 × 180 mm, so that only the border square lies beyond it.
  view.getState().setMultiHoop({ enabled: false });
  editor.getState().openProjectInNewTab({
    ...fresh,
    designName: 'Checks',
    hoop: { name: 'Werkstatt (130 × 180 mm)', widthMm: 130, heightMm: 180 },
    objects: [
      square('Leaf', -40, -20, 24, 1),
      square('Leaf copy', -40, -20, 24, 2),
      square('Dense', 0, -20, 20, 3, { ...fill, spacingMm: 0.12 } as DesignObject['params']),
      square('Border', 36, -20, 32, 4),
    ],
  });
}

export async function showChecks(documents: WindowDocuments, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  openFindings(documents);
  const rail = await until(() => document.querySelector<HTMLButtonElement>('.sidebar-rail-btn[data-panel="check"]'), 'the check button');
  if (rail.getAttribute('aria-pressed') !== 'true') rail.click();
  // A late change at start-up may check the design again: the click waits for steady findings and is made again.
  for (let attempt = 0; attempt < 5; attempt++) {
    let steady = 0;
    for (let i = 0; i < 1200 && steady < 30; i++) {
      steady = document.querySelector('.check-panel .problem') ? steady + 1 : 0;
      await pause(50);
    }
    const first = await until(() => document.querySelector<HTMLButtonElement>('.check-panel .problem'), 'the findings');
    first.click();
    await pause(300);
    if (document.querySelector('.check-panel .problem') && documents.editor.getState().selection.length > 0) break;
  }
  report('checks', { findings: document.querySelectorAll('.check-panel .problem').length, rail: rail.className });
}
