// Choosing one template whose colours join the design's palette.
import { useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import { formatInteger, translate, useLocale } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { type PaletteTemplate, templateColors } from './palette-templates';
import { TemplateSearchField, TemplateSwatches, templateCountKey } from './TemplateSwatches';
import { searchTemplates } from './use-palette-templates';

interface Props {
  readonly templates: readonly PaletteTemplate[];
  onAppend(colors: readonly PaletteEntry[]): void;
  onClose(): void;
}

export function TemplatePicker({ templates, onAppend, onClose }: Props) {
  const { core } = useShellContext();
  const locale = useLocale();
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<string | null>(null);
  const shown = searchTemplates(templates, search);
  const template = templates.find((t) => t.id === chosen) ?? null;
  return (
    <ModalShell
      title={translate('threads.chooseTemplate')}
      onClose={onClose}
      width={640}
      className="palette-template-picker"
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={!template || template.colors.length === 0} onClick={() => template && onAppend(templateColors(template.colors))}>
            {translate('threads.appendTemplate')}
          </button>
        </>
      }
    >
      <TemplateSearchField value={search} onChange={setSearch} />
      {templates.length === 0 && <p className="hint">{translate('threads.noTemplates')}</p>}
      {templates.length > 0 && shown.length === 0 && <p className="hint">{translate('threads.noTemplatesFound')}</p>}
      <div className="palette-template-cards" role="radiogroup" aria-label={translate('threads.templates')}>
        {shown.map((t) => (
          <button
            key={t.id}
            type="button"
            role="radio"
            aria-checked={chosen === t.id}
            className={`palette-template-card${chosen === t.id ? ' is-chosen' : ''}`}
            onClick={() => setChosen(t.id)}
          >
            <span className="palette-template-name">{t.name}</span>
            <span className="palette-template-count">{translate(templateCountKey(t.colors.length, locale), { n: formatInteger(t.colors.length) })}</span>
            <TemplateSwatches core={core} colors={t.colors} max={20} />
          </button>
        ))}
      </div>
    </ModalShell>
  );
}
