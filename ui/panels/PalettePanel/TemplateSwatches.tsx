// What every view of the templates shows alike: a template's colours as
// small swatches sorted by colour (the rest counted), its colour count, and
// the search field.
import { useMemo } from 'react';
import type { Core } from '../../engine/core';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { sortThreads } from '../threads/thread-query';

export function TemplateSwatches({ core, colors, max }: { core: Core; colors: readonly PaletteEntry[]; max: number }) {
  const shown = useMemo(() => sortThreads(core, colors, 'color').slice(0, max), [core, colors, max]);
  const rest = colors.length - shown.length;
  return (
    <span className="palette-swatches" aria-hidden="true">
      {shown.map((c) => (
        <span key={c.id} className="palette-swatch" style={{ background: c.hex }} />
      ))}
      {rest > 0 && <span className="palette-swatch-more">+{rest}</span>}
    </span>
  );
}

/** "{n} colour(s)" by the plural rules of the interface language. */
export function templateCountKey(n: number, locale: string): 'threads.templateCountOne' | 'threads.templateCountFew' | 'threads.templateCount' {
  const rule = new Intl.PluralRules(locale).select(n);
  if (rule === 'one') return 'threads.templateCountOne';
  if (rule === 'few') return 'threads.templateCountFew';
  return 'threads.templateCount';
}

export function TemplateSearchField({ value, onChange }: { value: string; onChange(text: string): void }) {
  return (
    <input
      type="search"
      className="palette-template-search"
      placeholder={translate('threads.searchTemplates')}
      aria-label={translate('threads.searchTemplates')}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
