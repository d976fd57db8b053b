// The page-test scenario "stitchplay-<lang>-<theme>": a stitch file of three
// filled patches in three threads with its preview playing at 4×, for the
// window screenshots of the stitch-file preview; reports "stitchplay" once
// it has played a while.
import { translate } from '../../messages/i18n';
import type { WindowDocuments } from '../../app/document-session';

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Rows 0.4 mm apart over a patch, led in by a jump so the preview has jump starts to go to. */
function patch(left: number, top: number, width: number, height: number) {
  const rows = Math.round(height / 0.4);
  const stitches: { x: number; y: number; cmd: 'jump' | 'stitch' }[] = [{ x: left, y: top, cmd: 'jump' }];
  for (let r = 0; r <= rows; r += 1) {
    const y = top + r * 0.4;
    const xs = Array.from({ length: Math.ceil(width / 3) + 1 }, (_, k) => left + Math.min(width, 3 * k));
    for (const x of r % 2 ? xs.reverse() : xs) stitches.push({ x, y, cmd: 'stitch' as const });
  }
  return stitches;
}

export async function showStitchPlayback(documents: WindowDocuments, report: (step: string, extra?: Record<string, unknown>) => void): Promise<void> {
  documents.stitchFiles.getState().openPlan('patches.pes', 'pes', [
    { id: 'blue', color: { id: 'c1', name: 'Royal Blue', hex: '#2a5cc8' }, stitches: patch(-40, -25, 30, 50) },
    { id: 'red', color: { id: 'c2', name: 'Poppy Red', hex: '#d03030' }, stitches: patch(-5, -25, 30, 30) },
    { id: 'gold', color: { id: 'c3', name: 'Old Gold', hex: '#d8a21a' }, stitches: patch(-5, 10, 45, 15) },
  ]);
  await pause(1500);
  const button = (key: Parameters<typeof translate>[0]) => document.querySelector<HTMLButtonElement>(`.stitch-preview-pane button[title="${translate(key)}"]`);
  document.querySelector<HTMLButtonElement>('.stitch-preview-pane .preview-speed:nth-child(2)')?.click();
  button('preview.play')?.click();
  // The script photographs the window a few seconds after the terms; playback is still running then.
  await pause(4000);
  report('stitchplay', { position: document.querySelector<HTMLCanvasElement>('.stitch-preview-canvas')?.dataset.position });
}
