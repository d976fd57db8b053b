// Editing one template: its name and colours. The save goes through the
// store, which refuses it when another window changed the template since it
// was opened here.
import { useMemo, useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import { type MessageKey, translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { sortThreads } from '../threads/thread-query';
import { AddColorTile } from './AddColorTile';
import { paletteRowLabel } from './palette-rows';
import { MAX_TEMPLATE_COLORS, MAX_TEMPLATE_NAME, type PaletteTemplate, savePaletteTemplate, templateColors } from './palette-templates';

interface Props {
  /** The template as it was opened, or null for a new one. */
  readonly opened: PaletteTemplate | null;
  readonly start: PaletteTemplate;
  /** The palette whose colours "take from default colours" offers. */
  readonly source: readonly PaletteEntry[];
  onClose(): void;
}

export function TemplateEditor({ opened, start, source, onClose }: Props) {
  const { core } = useShellContext();
  const [name, setName] = useState(start.name);
  const [colors, setColors] = useState<readonly PaletteEntry[]>(start.colors);
  const [problem, setProblem] = useState<MessageKey | null>(null);
  const [taking, setTaking] = useState(false);
  const sorted = useMemo(() => sortThreads(core, colors, 'color'), [core, colors]);

  const add = (entries: readonly PaletteEntry[]) => {
    const merged = core.mergePalette(colors, templateColors(entries));
    if (merged.length > MAX_TEMPLATE_COLORS) setProblem('threads.templateColorLimit');
    else {
      setProblem(null);
      setColors(merged);
    }
  };
  const save = () => {
    try {
      savePaletteTemplate(core, { id: start.id, name: name.trim(), colors: templateColors(colors) }, opened);
      onClose();
    } catch (error) {
      setProblem(error instanceof Error && error.message === 'palette template changed' ? 'threads.templateChanged' : 'threads.saveFailed');
    }
  };
  return (
    <ModalShell
      title={translate(opened ? 'threads.editTemplate' : 'threads.newTemplate')}
      onClose={onClose}
      width={720}
      className="palette-template-editor"
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={name.trim() === ''} onClick={save}>
            {translate(opened ? 'threads.saveTemplateChanges' : 'threads.storeTemplate')}
          </button>
        </>
      }
    >
      <label className="palette-name-field">
        {translate('threads.name')}
        <input type="text" maxLength={MAX_TEMPLATE_NAME} value={name} onChange={(event) => setName(event.target.value)} />
      </label>
      <h4 className="props-subhead">{translate('threads.templateColors')}</h4>
      <ul className="palette-editor-colors">
        {sorted.map((entry) => {
          const { label } = paletteRowLabel(entry);
          return (
            <li key={entry.id} className="palette-editor-color" data-color-id={entry.id}>
              <span className="design-palette-chip" style={{ background: entry.hex }} />
              <span title={label}>{label}</span>
              <button
                type="button"
                className="btn btn-icon"
                title={translate('threads.removeTemplateColor', { name: label })}
                aria-label={translate('threads.removeTemplateColor', { name: label })}
                onClick={() => setColors(colors.filter((c) => c.id !== entry.id))}
              >
                ×
              </button>
            </li>
          );
        })}
      </ul>
      <AddColorTile core={core} onAdd={add} />
      <button type="button" className="btn" onClick={() => setTaking(true)}>
        {translate('threads.takeDefaultColors')}
      </button>
      {problem && (
        <p className="palette-dialog-error" role="alert">
          {translate(problem)}
        </p>
      )}
      {taking && (
        <SourceColorChooser
          offered={source.filter((s) => !colors.some((c) => core.sameColor(c, s)))}
          onClose={() => setTaking(false)}
          onAdd={(chosen) => {
            setTaking(false);
            add(chosen);
          }}
        />
      )}
    </ModalShell>
  );
}

function SourceColorChooser({ offered, onAdd, onClose }: { offered: readonly PaletteEntry[]; onAdd(chosen: PaletteEntry[]): void; onClose(): void }) {
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const toggle = (id: string) => setChosen((c) => (c.has(id) ? new Set([...c].filter((x) => x !== id)) : new Set([...c, id])));
  return (
    <ModalShell
      title={translate('threads.chooseSourceColors')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={chosen.size === 0} onClick={() => onAdd(offered.filter((o) => chosen.has(o.id)))}>
            {translate('threads.addSourceColors')}
          </button>
        </>
      }
    >
      <div className="design-palette-cards">
        {offered.map((entry) => {
          const { label, thread } = paletteRowLabel(entry);
          return (
            <button key={entry.id} type="button" aria-pressed={chosen.has(entry.id)} className={`design-palette-card${chosen.has(entry.id) ? ' is-chosen' : ''}`} onClick={() => toggle(entry.id)}>
              <span className="design-palette-chip" style={{ background: entry.hex }} />
              <span>{label}</span>
              {thread && <small>{thread}</small>}
            </button>
          );
        })}
      </div>
    </ModalShell>
  );
}
