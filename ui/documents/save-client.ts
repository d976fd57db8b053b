// Save and Save as of the front tab. The document's JSON and a preview go
// through the host's prepare, publish and discard road (one save at a time
// per tab); the answer is the written file, which the tab then knows, and
// whose stem becomes the design's name.
//
//   const saves = createSaveClient(target, { askDesignName });
//   await saves.saveProject('save');        // Ctrl+S on a design tab
//   await saves.saveStitchDocument('saveAs');
import type { Project } from '../model/project';
import { DocumentTooLargeToSaveError, type StitchDoc } from '../engine/operations/files';
import { translate } from '../messages/i18n';
import type { DocumentWindow } from '../window/document-window';
import { baseName, fileStem, safeFileName, stitchDocBaseName } from './file-names';
import { type NameNudge, createNameNudge } from './name-nudge';
import { projectSaveKey, saveThroughHost, stitchSaveKey } from './protected-documents';
import { rememberRecent } from './recent-designs';

import type { SaveMode } from '../window/action-context';

export type { SaveMode };

export interface SaveParts {
  /** The name nudge: the name the user typed, or null when they skipped it. */
  askDesignName(): Promise<string | null>;
  /** The window's nudge, shared with the export road; one of its own when absent. */
  nudge?: NameNudge;
  /** Preview pictures as PNG data URLs; none is fine. */
  renderProjectPreview?(project: Project): string | null;
  renderStitchPreview?(doc: StitchDoc): string | null;
  /** The save road itself; the host's by default. */
  saveThroughHost?: typeof saveThroughHost;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

// A refusal of core's writer is whole in itself, not a fault of the road.
const saveFailureText = (error: unknown) =>
  error instanceof DocumentTooLargeToSaveError ? error.message : translate('export.error', { msg: messageOf(error) });

export function createSaveClient(target: DocumentWindow, parts: SaveParts) {
  const save = parts.saveThroughHost ?? saveThroughHost;
  // The nudge is offered once per window; skipping it is not stored.
  const nudge = parts.nudge ?? createNameNudge(target, () => parts.askDesignName());

  async function saveProject(mode: SaveMode = 'save'): Promise<void> {
    if (mode === 'save' && nudge.applies()) await nudge.ask();
    const { activeTabId: tabId, project, filePath } = target.editor.getState();
    const name = `${safeFileName(project.designName)}.tsr`;
    try {
      const preview = parts.renderProjectPreview?.(project) ?? null;
      const json = target.core.serializeProject(project);
      const path = await save('project', json, preview, name, filePath, projectSaveKey(tabId), mode === 'saveAs');
      if (path === null) return;
      const stem = fileStem(path);
      const saved = stem !== '' && stem !== project.designName ? { ...project, designName: stem } : project;
      target.editor.getState().completeSave(tabId, project, saved, path);
      rememberRecent(target.storage, target.core, saved);
      target.notify('ok', translate('project.saved', { file: name }));
    } catch (error) {
      target.notify('err', saveFailureText(error));
    }
  }

  async function saveStitchDocument(mode: SaveMode = 'save'): Promise<void> {
    const tab = target.stitchFiles.getState().active();
    if (!tab) return;
    const { id: tabId, doc } = tab;
    try {
      const json = target.core.serializeStitchDoc(doc);
      const preview = parts.renderStitchPreview?.(doc) ?? null;
      const name = `${stitchDocBaseName(doc.name)}.tsrstitch`;
      const path = await save('stitch', json, preview, name, tab.filePath ?? null, stitchSaveKey(tabId), mode === 'saveAs');
      if (path === null) return;
      const newName = path.includes('://') ? doc.name : stitchDocBaseName(baseName(path));
      const saved = newName !== doc.name ? { ...doc, name: newName } : doc;
      target.stitchFiles.getState().completeSave(tabId, doc, saved, path);
    } catch (error) {
      target.notify('err', saveFailureText(error));
    }
  }

  /** The front tab's save: the stitch-file tab when one is in front, else the design. */
  function saveFront(mode: SaveMode): Promise<void> {
    return target.stitchFiles.getState().activeId !== null ? saveStitchDocument(mode) : saveProject(mode);
  }

  return { saveProject, saveStitchDocument, saveFront };
}

export type SaveClient = ReturnType<typeof createSaveClient>;
