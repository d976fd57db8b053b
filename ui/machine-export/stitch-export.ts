// The machine exports of the stitch-file tab in front, as the Export menu
// asks for them: one format through the save dialog, or all seven into a
// folder, each EXP with the picture of its stitches. One export at a time,
// like the design's; a failure becomes the "export.error" toast.
//
//   const exports = createStitchExport(target, phase, stitchFileRoad(core, stitchFiles, jefNotice, phase));
//   await exports.run({ kind: 'all' });
import type { DocumentWindow } from '../window/document-window';
import { type StitchFileRoad, exportStitchDocument, exportStitchDocumentAll } from './stitch-file-dispatch';
import { formatInteger, translate } from '../messages/i18n';
import type { DesignExportRequest } from '../window/action-context';
import { errorText } from './export-errors';
import { renderPlanPicture } from './export-preview';
import { withExportPhase } from './export-phase';
import type { ExportPhaseStore } from '../window/export-phase';

/**
 * The road writes through the same export phase, so the notice follows it to
 * "writing"; its stop notice must be the one the window draws, or a JEF export
 * with stops would wait for an answer nobody can give.
 */
export function createStitchExport(target: DocumentWindow, phase: ExportPhaseStore, road: StitchFileRoad) {
  async function exportFront(request: DesignExportRequest): Promise<void> {
    const doc = target.stitchFiles.getState().active()?.doc;
    // A stitch file has no shapes to draw: its menu offers no vector export.
    if (!doc || request.kind === 'vector') return;
    if (request.kind === 'all') {
      const result = await exportStitchDocumentAll(road, renderPlanPicture);
      if (!result) return;
      // Every entry of every block counts, hidden blocks and their moves included.
      const n = doc.blocks.reduce((sum, block) => sum + block.stitches.length, 0);
      target.notify('ok', translate('export.allSuccess', { name: doc.name, n: formatInteger(n) }));
      return;
    }
    await exportStitchDocument(road, request.format, renderPlanPicture);
  }

  async function run(request: DesignExportRequest): Promise<void> {
    if (phase.getState().phase !== null) return;
    try {
      await withExportPhase(phase, () => exportFront(request));
    } catch (failure) {
      target.notify('err', translate('export.error', { msg: errorText(failure) }));
    }
  }

  return { run };
}

export type StitchExport = ReturnType<typeof createStitchExport>;
