import { type PointerEvent, useEffect, useLayoutEffect, useState } from 'react';
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { Icon, type IconName } from '../controls/icons';
import { type MessageKey, translate } from '../messages/i18n';
import { FloatingPanel } from '../controls/FloatingPanel';
import { useShellContext } from '../window/shell-context';
import { PANEL_PARTS } from './sidebar-panels';
import {
  SIDEBAR_PANELS,
  type SidebarPanel,
  WIDTH_KEY,
  clampWidth,
  NARROW_WINDOW_PX,
  initialPanel,
  railPanels,
  railPress,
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

const NO_SESSION = createStore(() => ({ active: false, close: () => {} }));

const checkClass = (findings: number | null) => (findings === null ? '' : findings === 0 ? ' is-ok' : ' is-warn');

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const measure = () => setWidth(window.innerWidth);
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, []);
  return width;
}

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
  const narrow = useWindowWidth() < NARROW_WINDOW_PX;
  const linear = useStore(context.sessions?.linear ?? NO_SESSION, (s) => s.active);
  const spread = useStore(context.sessions?.spread ?? NO_SESSION, (s) => s.active);
  const checkFindings = useStore(context.shell, (s) => s.checkFindings);
  const shown = shownPanel(chosen, rail, narrow, { linear, spread });

  useLayoutEffect(() => {
    const width = storedWidth(localStorage);
    if (width !== null) applyWidth(width);
  }, []);
  useEffect(() => {
    document.body.classList.toggle('sidebar-collapsed', shown === null);
    return () => document.body.classList.remove('sidebar-collapsed');
  }, [shown]);

  const choose = (id: SidebarPanel) => {
    const press = railPress(shown, id, narrow, { linear, spread });
    if (press.end) context.sessions?.[press.end].getState().close();
    setChosen(press.chosen);
    storePanel(localStorage, press.chosen);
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
      {shown !== null && <DockedPanel id={shown} onDetach={() => context.view.getState().setPanelFloating(shown, true)} />}
      <nav className="sidebar-rail" aria-label={translate('sidebar.railAria')}>
        {rail.map((id) => (
          <button
            key={id}
            type="button"
            className={`sidebar-rail-btn${shown === id ? ' active' : ''}${id === 'check' ? checkClass(checkFindings) : ''}`}
            data-panel={id}
            title={id === 'check' && checkFindings ? translate('sidebar.checkFound', { n: checkFindings }) : panelLabel(id)}
            aria-label={panelLabel(id)}
            aria-pressed={shown === id}
            onClick={() => choose(id)}
          >
            <Icon name={PANEL_ICONS[id]} />
          </button>
        ))}
      </nav>
      <FloatingPanels />
    </aside>
  );
}

function DockedPanel({ id, onDetach }: { id: SidebarPanel; onDetach(): void }) {
  const { Body, Accessory, bodyMarker } = PANEL_PARTS[id];
  return (
    <section className="sidebar-panel" aria-label={panelLabel(id)}>
      <header className="sidebar-panel-head">
        <h2>{panelLabel(id)}</h2>
        {Accessory && <Accessory />}
        <button
          type="button"
          className="sidebar-detach"
          title={translate('sidebar.detach')}
          aria-label={translate('sidebar.detach')}
          onClick={onDetach}
        >
          {/* The detach glyph is missing from the fonts these systems ship; the icon stands for it. */}
          <Icon name="detach" />
        </button>
      </header>
      <div className="sidebar-panel-body" data-panel-body={bodyMarker ?? id}>
        {Body && <Body />}
      </div>
    </section>
  );
}

/** The panels that float, in the order they were detached, over the editor. */
function FloatingPanels() {
  const { view } = useShellContext();
  const floating = useStore(view, (s) => s.floatingPanels);
  const known = Object.keys(floating).filter((id): id is SidebarPanel => (SIDEBAR_PANELS as readonly string[]).includes(id));
  return (
    <>
      {known.map((id) => {
        const { Body, Accessory, bodyMarker } = PANEL_PARTS[id];
        return (
          <FloatingPanel
            key={id}
            id={id}
            label={panelLabel(id)}
            position={floating[id]!}
            onPositionChange={(x, y) => view.getState().setPanelPos(id, x, y)}
            onDock={() => view.getState().setPanelFloating(id, false)}
            accessory={Accessory && <Accessory />}
            bodyMarker={bodyMarker ?? id}
          >
            {Body && <Body />}
          </FloatingPanel>
        );
      })}
    </>
  );
}
