// The palette's two roads to real threads: picking from a chart, and
// replacing the design's colours by their nearest threads.
import { useState } from 'react';
import { useStore } from 'zustand';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { pageCatalogLoader } from './catalog-loader';
import { suggestionChange } from './suggest-apply';
import { ThreadCatalogDialog } from './ThreadCatalogDialog';
import { ThreadSuggestDialog } from './ThreadSuggestDialog';

type Open = 'catalog' | 'suggest' | null;

export function ThreadDialogButtons({ apply }: { apply(next: readonly PaletteEntry[], replacements?: Readonly<Record<string, string>>): void }) {
  const { core, editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const [open, setOpen] = useState<Open>(null);
  const loader = pageCatalogLoader(core);
  return (
    <>
      <button type="button" className="btn design-palette-add" onClick={() => setOpen('catalog')}>
        {translate('threads.addThread')}
      </button>
      <button type="button" className="btn design-palette-add" onClick={() => setOpen('suggest')}>
        {translate('threads.suggest')}
      </button>
      {open === 'catalog' && (
        <ThreadCatalogDialog
          core={core}
          loader={loader}
          onClose={() => setOpen(null)}
          onAdd={(entries) => {
            setOpen(null);
            const merged = core.mergePalette(project.palette, entries);
            if (merged.length !== project.palette.length) apply(merged);
          }}
        />
      )}
      {open === 'suggest' && (
        <ThreadSuggestDialog
          core={core}
          loader={loader}
          project={project}
          onClose={() => setOpen(null)}
          onApply={(choices) => {
            setOpen(null);
            const change = suggestionChange(core, project.palette, choices);
            apply(change.palette, change.replacements);
          }}
        />
      )}
    </>
  );
}
