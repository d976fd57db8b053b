// What only the design's palette offers: colours from a template, the
// palette saved as a new template, and thread suggestions for the colours
// in use.
import { useState } from 'react';
import { useStore } from 'zustand';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { pageCatalogLoader } from '../threads/catalog-loader';
import { suggestionChange } from '../threads/suggest-apply';
import { ThreadSuggestDialog } from '../threads/ThreadSuggestDialog';
import { SaveTemplateDialog } from './SaveTemplateDialog';
import { TemplatePicker } from './TemplatePicker';
import { MAX_TEMPLATES, MAX_TEMPLATE_COLORS } from './palette-templates';
import { usePaletteTemplates } from './use-palette-templates';

type Open = 'picker' | 'save' | 'suggest' | null;

interface Props {
  readonly palette: readonly PaletteEntry[];
  readonly usedIds: ReadonlySet<string>;
  onAdd(entries: readonly PaletteEntry[]): void;
  apply(next: readonly PaletteEntry[], replacements: Readonly<Record<string, string>>): void;
}

export function ProjectPaletteActions({ palette, usedIds, onAdd, apply }: Props) {
  const { core, editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const templates = usePaletteTemplates(core);
  const [open, setOpen] = useState<Open>(null);
  const canSave = templates.length < MAX_TEMPLATES && palette.length <= MAX_TEMPLATE_COLORS;
  return (
    <div className="design-palette-actions">
      <button type="button" className="btn" onClick={() => setOpen('picker')}>
        {translate('threads.addFromTemplate')}
      </button>
      <button type="button" className="btn" disabled={!canSave} onClick={() => setOpen('save')}>
        {translate('threads.saveTemplate')}
      </button>
      <button type="button" className="btn" disabled={usedIds.size === 0} onClick={() => setOpen('suggest')}>
        {translate('threads.suggest')}
      </button>
      {open === 'picker' && (
        <TemplatePicker
          templates={templates}
          onClose={() => setOpen(null)}
          onAppend={(colors) => {
            setOpen(null);
            onAdd(colors);
          }}
        />
      )}
      {open === 'save' && <SaveTemplateDialog palette={palette} onClose={() => setOpen(null)} />}
      {open === 'suggest' && (
        <ThreadSuggestDialog
          core={core}
          loader={pageCatalogLoader(core)}
          project={project}
          onClose={() => setOpen(null)}
          onApply={(choices) => {
            setOpen(null);
            const change = suggestionChange(core, project.palette, choices);
            apply(change.palette, change.replacements);
          }}
        />
      )}
    </div>
  );
}
