// A palette shown and edited: the design's own colours (context "project")
// or the default palette of new designs (context "defaults"). The colours are
// shown sorted by colour; every change goes out through one apply call, so a
// design's change is one undo step.
import { useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { InfoDot } from '../../controls/InfoDot';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { sortThreads } from '../threads/thread-query';
import { AddColorTile } from './AddColorTile';
import { DefaultPaletteCards } from './DefaultPaletteCards';
import { PaletteRows } from './PaletteRows';
import { ProjectPaletteActions } from './ProjectPaletteActions';
import { type PendingChange, ReplacementDialog } from './ReplacementDialog';
import { TemplateList } from './TemplateList';
import { type ColorAction, type PaletteContext, asksForReplacement, paletteAfter, paletteWith, replacementHelp } from './palette-rows';
import './palette-panel.css';

export type ApplyPalette = (next: readonly PaletteEntry[], replacements: Readonly<Record<string, string>>) => void;

interface Props {
  readonly palette: readonly PaletteEntry[];
  /** The ids of the colours the design uses; none in the defaults context. */
  readonly usedIds: ReadonlySet<string>;
  /** May throw when the change is refused; the panel then keeps the palette. */
  readonly apply: ApplyPalette;
  readonly context: PaletteContext;
}

export function PalettePanel({ palette, usedIds, apply, context }: Props) {
  const { core, notify, editor, view, colourPick } = useShellContext();
  const sorted = useMemo(() => sortThreads(core, palette, 'color'), [core, palette]);
  const [pending, setPending] = useState<PendingChange | null>(null);
  const used = (id: string) => context === 'project' && usedIds.has(id);

  const applySafely = (next: readonly PaletteEntry[], replacements: Readonly<Record<string, string>> = {}) => {
    try {
      apply(next, replacements);
    } catch {
      notify('err', translate('threads.editFailed'));
    }
  };
  const run = (action: ColorAction, entry: PaletteEntry) => {
    if (palette.length < 2 || (action === 'replace' && context === 'project' && !used(entry.id))) return;
    if (asksForReplacement(action, used(entry.id))) setPending({ action, entry });
    else applySafely(paletteAfter(palette, action, entry.id, context));
  };
  const add = (entries: readonly PaletteEntry[]) => {
    const next = paletteWith(core, palette, entries);
    if (next) applySafely(next);
  };

  return (
    <section className={`panel-section design-palette is-${context}`} data-palette-context={context}>
      {context === 'project' && (
        <h3 className="section-title">
          {translate('threads.palette')}
          <InfoDot text={translate('threads.paletteHelp')} />
        </h3>
      )}
      {context === 'project' ? (
        <PaletteRows entries={sorted} used={usedIds} onAction={run} />
      ) : (
        <DefaultPaletteCards entries={sorted} onAction={run} />
      )}
      <AddColorTile core={core} onAdd={add} stores={context === 'project' ? { editor, view, colourPick } : undefined} />
      {context === 'project' && <ProjectPaletteActions palette={palette} usedIds={usedIds} onAdd={add} apply={applySafely} />}
      {context === 'defaults' && <TemplateList palette={palette} onAppend={add} />}
      {pending && (
        <ReplacementDialog
          pending={pending}
          choices={sorted}
          help={replacementHelp(pending.action, context)}
          onClose={() => setPending(null)}
          onApply={(to) => {
            setPending(null);
            applySafely(paletteAfter(palette, pending.action, pending.entry.id, context), { [pending.entry.id]: to });
          }}
        />
      )}
    </section>
  );
}

/** The design panel's palette: the active design's colours, applied with one commit. */
export function ProjectPalettePanel() {
  const { core, editor } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const usedIds = useMemo(() => new Set(core.usedColorIds(project)), [core, project]);
  return (
    <PalettePanel
      palette={project.palette}
      usedIds={usedIds}
      context="project"
      apply={(next, replacements) => editor.getState().applyThreadPalette(next, replacements)}
    />
  );
}
