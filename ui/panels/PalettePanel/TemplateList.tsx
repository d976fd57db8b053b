// The templates below the default palette: search, one card each with its
// menu (edit, add to the default colours, remove), and tiles that start a
// new template from the default palette or empty.
import { useState } from 'react';
import { ContextMenuPopup } from '../../controls/ContextMenuPopup';
import { formatInteger, translate, useLocale } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { MAX_TEMPLATES, MAX_TEMPLATE_COLORS, type PaletteTemplate, removePaletteTemplate, templateColors } from './palette-templates';
import { TemplateEditor } from './TemplateEditor';
import { TemplateSearchField, TemplateSwatches, templateCountKey } from './TemplateSwatches';
import { searchTemplates, usePaletteTemplates } from './use-palette-templates';

interface Editing {
  readonly opened: PaletteTemplate | null;
  readonly start: PaletteTemplate;
}

export function TemplateList({ palette, onAppend }: { palette: readonly PaletteEntry[]; onAppend(colors: readonly PaletteEntry[]): void }) {
  const { core, notify } = useShellContext();
  const locale = useLocale();
  const templates = usePaletteTemplates(core);
  const [search, setSearch] = useState('');
  const [editing, setEditing] = useState<Editing | null>(null);
  const [menu, setMenu] = useState<{ template: PaletteTemplate; anchor: HTMLElement } | null>(null);
  const full = templates.length >= MAX_TEMPLATES;
  const shown = searchTemplates(templates, search);
  const startNew = (colors: readonly PaletteEntry[]) => setEditing({ opened: null, start: { id: core.randomUuid(), name: '', colors: templateColors(colors) } });
  const remove = (id: string) => {
    try {
      removePaletteTemplate(core, id);
    } catch {
      notify('err', translate('threads.saveFailed'));
    }
  };
  return (
    <div className="palette-templates">
      <div className="palette-templates-head">
        <h4>{translate('threads.templates')}</h4>
        <button type="button" className="btn" disabled={full || palette.length > MAX_TEMPLATE_COLORS} onClick={() => startNew(palette)}>
          {translate('threads.saveTemplate')}
        </button>
      </div>
      {(templates.length > 0 || search !== '') && (
        <TemplateSearchField value={search} onChange={setSearch} />
      )}
      {templates.length === 0 && <p className="hint">{translate('threads.noTemplates')}</p>}
      {templates.length > 0 && shown.length === 0 && <p className="hint">{translate('threads.noTemplatesFound')}</p>}
      <ul className="palette-template-cards">
        {shown.map((t) => (
          <li key={t.id} className="palette-template-card" data-template-id={t.id}>
            <span className="palette-template-card-head">
              <span className="palette-template-name">{t.name}</span>
              <button
                type="button"
                className="btn btn-icon"
                title={translate('threads.templateActions', { name: t.name })}
                aria-label={translate('threads.templateActions', { name: t.name })}
                aria-haspopup="menu"
                onClick={(event) => setMenu({ template: t, anchor: event.currentTarget })}
              >
                ⋯
              </button>
            </span>
            <span className="palette-template-count">{translate(templateCountKey(t.colors.length, locale), { n: formatInteger(t.colors.length) })}</span>
            <TemplateSwatches core={core} colors={t.colors} max={12} />
          </li>
        ))}
        <li>
          <button type="button" className="palette-template-card palette-template-new" disabled={full} onClick={() => startNew([])}>
            + {translate('threads.newTemplate')}
          </button>
        </li>
      </ul>
      {menu && (
        <ContextMenuPopup
          x={menu.anchor.getBoundingClientRect().left}
          y={menu.anchor.getBoundingClientRect().bottom}
          anchor={menu.anchor}
          onClose={() => setMenu(null)}
          entries={[
            { label: translate('threads.editTemplate'), onClick: () => setEditing({ opened: menu.template, start: menu.template }) },
            { label: translate('threads.appendToDefaults'), disabled: editing !== null || menu.template.colors.length === 0, onClick: () => onAppend(templateColors(menu.template.colors)) },
            { label: translate('threads.remove'), danger: true, onClick: () => remove(menu.template.id) },
          ]}
        />
      )}
      {editing && <TemplateEditor opened={editing.opened} start={editing.start} source={palette} onClose={() => setEditing(null)} />}
    </div>
  );
}
