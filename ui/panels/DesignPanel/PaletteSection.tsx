import { useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { ContextMenuPopup } from '../../controls/ContextMenuPopup';
import { InfoDot } from '../../controls/InfoDot';
import { ModalShell } from '../../controls/ModalShell';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { ThreadDialogButtons } from '../threads/ThreadDialogButtons';
import { type ColorAction, paletteAfter, paletteRowLabel, rowActions } from './palette-rows';

interface Pending {
  readonly action: ColorAction;
  readonly entry: PaletteEntry;
}

/** The design's own thread colours: which are in use, and replacing, removing and adding them. */
export function PaletteSection() {
  const { core, editor, notify } = useShellContext();
  const palette = useStore(editor, (s) => s.project.palette);
  const project = useStore(editor, (s) => s.project);
  const used = useMemo(() => new Set(core.usedColorIds(project)), [core, project]);
  const [menu, setMenu] = useState<{ entry: PaletteEntry; x: number; y: number } | null>(null);
  const [pending, setPending] = useState<Pending | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const apply = (next: readonly PaletteEntry[], replacements: Readonly<Record<string, string>> = {}) => {
    try {
      editor.getState().applyThreadPalette(next, replacements);
    } catch {
      notify('err', translate('threads.editFailed'));
    }
  };
  const run = (action: ColorAction, entry: PaletteEntry) => {
    // An unused colour leaves at once; a used one needs a colour for its objects.
    if (action === 'remove' && !used.has(entry.id)) apply(paletteAfter(palette, 'remove', entry.id));
    else setPending({ action, entry });
  };
  const addFree = (hex: string) => {
    const additions = [{ id: core.randomUuid(), name: hex, hex }];
    const merged = core.mergePalette(palette, additions);
    if (merged.length !== palette.length) apply(merged);
  };

  return (
    <section className="panel-section design-palette">
      <h3 className="section-title">
        {translate('threads.palette')}
        <InfoDot text={translate('threads.paletteHelp')} />
      </h3>
      <ul className="design-palette-rows">
        {palette.map((entry) => {
          const { label, thread } = paletteRowLabel(entry);
          return (
            <li key={entry.id} className="design-palette-row" data-color-id={entry.id}>
              <span className="design-palette-chip" style={{ background: entry.hex }} />
              <span className="design-palette-label">
                {label}
                {thread && <small>{thread}</small>}
              </span>
              {used.has(entry.id) && <span className="design-palette-used">{translate('threads.used')}</span>}
              <button
                type="button"
                className="btn btn-icon design-palette-more"
                title={translate('threads.colorActions', { name: label })}
                aria-label={translate('threads.colorActions', { name: label })}
                aria-haspopup="menu"
                onClick={(event) => {
                  const box = event.currentTarget.getBoundingClientRect();
                  setMenu({ entry, x: box.left, y: box.bottom });
                }}
              >
                ⋯
              </button>
            </li>
          );
        })}
      </ul>
      <button type="button" className="btn design-palette-add" onClick={() => picker.current?.click()}>
        {translate('threads.addColor')}
      </button>
      <input ref={picker} type="color" hidden onChange={(event) => addFree(event.target.value)} />
      <ThreadDialogButtons apply={apply} />
      {menu && (
        <ContextMenuPopup
          x={menu.x}
          y={menu.y}
          onClose={() => setMenu(null)}
          entries={rowActions(palette.length, used.has(menu.entry.id)).map(({ action, enabled }) => ({
            label: translate(action === 'replace' ? 'threads.replace' : 'threads.remove'),
            disabled: !enabled,
            danger: action === 'remove',
            onClick: () => run(action, menu.entry),
          }))}
        />
      )}
      {pending && (
        <ReplacementDialog
          pending={pending}
          palette={palette}
          onClose={() => setPending(null)}
          onApply={(to) => {
            setPending(null);
            apply(paletteAfter(palette, pending.action, pending.entry.id), { [pending.entry.id]: to });
          }}
        />
      )}
    </section>
  );
}

function ReplacementDialog({ pending, palette, onClose, onApply }: { pending: Pending; palette: readonly PaletteEntry[]; onClose(): void; onApply(id: string): void }) {
  const others = palette.filter((p) => p.id !== pending.entry.id);
  const [chosen, setChosen] = useState<string | null>(null);
  const removing = pending.action === 'remove';
  return (
    <ModalShell
      title={translate(removing ? 'threads.remove' : 'threads.replace')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={chosen === null} onClick={() => chosen && onApply(chosen)}>
            {translate(removing ? 'threads.remove' : 'common.apply')}
          </button>
        </>
      }
    >
      <p className="hint">{translate(removing ? 'threads.removalReplacementHelp' : 'threads.replacementHelp')}</p>
      <div className="design-palette-cards" role="radiogroup" aria-label={translate('threads.replacement')}>
        {others.map((entry) => {
          const { label, thread } = paletteRowLabel(entry);
          return (
            <button
              key={entry.id}
              type="button"
              role="radio"
              aria-checked={chosen === entry.id}
              className={`design-palette-card${chosen === entry.id ? ' is-chosen' : ''}`}
              onClick={() => setChosen(entry.id)}
            >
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
