import { type PointerEvent, useEffect, useLayoutEffect, useState } from 'react';
import { useStore } from 'zustand';
import { Icon, type IconName } from '../controls/icons';
import { notAvailable } from '../editor/actions/not-available';
import { type MessageKey, translate } from '../messages/i18n';
import { SymmetryPanel } from '../panels/symmetry/SymmetryPanel';
import { useShellContext } from './shell-context';
import {
  type SidebarPanel,
  WIDTH_KEY,
  clampWidth,
  initialPanel,
  railPanels,
  shownPanel,
  storePanel,
  storedWidth,
} from './sidebar-layout';

const PANEL_ICONS: Readonly<Record<SidebarPanel, IconName>> = {
  props: 'properties',
  objects: 'objects',
  design: 'design',
  rehoop: 'rehoop',
  preview: 'preview',
  film: 'film',
  fonts: 'fontLibrary',
  check: 'check',
};

const panelLabel = (id: SidebarPanel) => translate(`sidebar.panel.${id}` as MessageKey);

function applyWidth(width: number): void {
  document.documentElement.style.setProperty('--sidebar-w', `${clampWidth(width, window.innerWidth)}px`);
}

/** The panels beside the canvas: a rail of panel buttons, one docked panel, and a handle for the width. */
export function Sidebar() {
  const context = useShellContext();
  const multiHoop = useStore(context.view, (s) => s.multiHoop.enabled);
  const floating = useStore(context.view, (s) => s.floatingPanels);
  const [chosen, setChosen] = useState(() => initialPanel(localStorage, window.innerWidth));
  const [dragging, setDragging] = useState(false);
  const rail = railPanels(multiHoop, new Set(Object.keys(floating)));
  const shown = shownPanel(chosen, rail);

  useLayoutEffect(() => {
    const width = storedWidth(localStorage);
    if (width !== null) applyWidth(width);
  }, []);
  useEffect(() => {
    document.body.classList.toggle('sidebar-collapsed', shown === null);
    return () => document.body.classList.remove('sidebar-collapsed');
  }, [shown]);

  const choose = (id: SidebarPanel) => {
    const next = shown === id ? null : id;
    setChosen(next);
    storePanel(localStorage, next);
  };

  const onResizeDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    setDragging(true);
  };
  const onResizeMove = (event: PointerEvent<HTMLDivElement>) => {
    if (dragging) applyWidth(window.innerWidth - event.clientX);
  };
  const onResizeUp = () => {
    if (!dragging) return;
    setDragging(false);
    const applied = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--sidebar-w'));
    try {
      if (Number.isFinite(applied)) localStorage.setItem(WIDTH_KEY, String(Math.round(applied)));
    } catch {
      // The width lasts for this run only.
    }
  };

  return (
    <aside className="sidebar">
      {shown !== null && (
        <div
          className={`sidebar-resizer${dragging ? ' dragging' : ''}`}
          title={translate('sidebar.resizeTitle')}
          onPointerDown={onResizeDown}
          onPointerMove={onResizeMove}
          onPointerUp={onResizeUp}
          onPointerCancel={onResizeUp}
        />
      )}
      {shown !== null && (
        <section className="sidebar-panel" aria-label={panelLabel(shown)}>
          <header className="sidebar-panel-head">
            <h2>{panelLabel(shown)}</h2>
            <button
              type="button"
              className="sidebar-detach"
              title={translate('sidebar.detach')}
              aria-label={translate('sidebar.detach')}
              onClick={() => notAvailable(context)}
            >
              {/* The detach glyph is missing from the fonts these systems ship; the icon stands for it. */}
              <Icon name="detach" />
            </button>
          </header>
          {/* Each panel's own content fills this body. */}
          <div className="sidebar-panel-body" data-panel-body={shown}>
            {shown === 'props' && <SymmetryPanel deps={context} />}
          </div>
        </section>
      )}
      <nav className="sidebar-rail" aria-label={translate('sidebar.railAria')}>
        {rail.map((id) => (
          <button
            key={id}
            type="button"
            className={`sidebar-rail-btn${shown === id ? ' active' : ''}`}
            data-panel={id}
            title={panelLabel(id)}
            aria-label={panelLabel(id)}
            aria-pressed={shown === id}
            onClick={() => choose(id)}
          >
            <Icon name={PANEL_ICONS[id]} />
          </button>
        ))}
      </nav>
    </aside>
  );
}
