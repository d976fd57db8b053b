// The templates as every view shows them: read again whenever this page
// changed the store or another window's write arrives as a storage event.
import { useEffect, useState } from 'react';
import type { ModelOperations } from '../../engine/operations/model';
import { type PaletteTemplate, TEMPLATES_CHANGED_EVENT, TEMPLATES_KEY, readPaletteTemplates } from './palette-templates';

export function usePaletteTemplates(core: Pick<ModelOperations, 'validateThreadColor'>): readonly PaletteTemplate[] {
  const [templates, setTemplates] = useState<readonly PaletteTemplate[]>(() => readPaletteTemplates(core));
  useEffect(() => {
    const reread = () => setTemplates(readPaletteTemplates(core));
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === TEMPLATES_KEY) reread();
    };
    window.addEventListener(TEMPLATES_CHANGED_EVENT, reread);
    window.addEventListener('storage', onStorage);
    reread();
    return () => {
      window.removeEventListener(TEMPLATES_CHANGED_EVENT, reread);
      window.removeEventListener('storage', onStorage);
    };
  }, [core]);
  return templates;
}

/** Templates whose name holds the search text, in either case. */
export function searchTemplates(templates: readonly PaletteTemplate[], search: string): readonly PaletteTemplate[] {
  const wanted = search.trim().toLocaleLowerCase();
  return wanted ? templates.filter((t) => t.name.toLocaleLowerCase().includes(wanted)) : templates;
}
