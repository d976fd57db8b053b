import { type KeyboardEvent, type PointerEvent, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { ConfirmDialog } from '../controls/ModalShell';
import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import { translate } from '../messages/i18n';
import { pagePlanFetch } from '../preview/page-plan-slots';
import { switchNeedsWait } from '../preview/plan-fetch';
import { isLargeStitchCount } from '../preview/workload';
import { type ShellContext, useShellContext } from '../window/shell-context';
import {
  EDGE_STEP_CAP_S,
  type StripTab,
  type TabRoads,
  activateTab,
  addDesignTab,
  closeStripTab,
  discardStripTab,
  edgeScrollSpeed,
  renamedTo,
  tabStrip,
} from './tab-strip';
import { type TabSwitcher, animationFrame, createTabSwitcher } from './tab-switch';

const SCROLL_STEP_PX = 220;
const DRAG_START_PX = 5;
const RENAME_PRESS_MS = 800;

interface Press {
  readonly tab: StripTab;
  readonly pointerId: number;
  readonly x: number;
  readonly renames: boolean;
  dragging: boolean;
  target: { id: string; after: boolean } | null;
}


/** Whether showing the tab takes long enough to say so first. */
function heavySwitch({ core, editor, stitchFiles, view }: ShellContext, tab: StripTab): boolean {
  if (tab.kind === 'stitch') {
    const doc = stitchFiles.getState().docs[tab.id]?.doc;
    return !!doc && isLargeStitchCount(doc.blocks.reduce((n, block) => n + block.stitches.length, 0));
  }
  const state = editor.getState();
  if (tab.id === state.activeTabId) return false;
  const project = state.sessions[tab.id]?.project;
  const { stitchView, liveCalc } = view.getState();
  // The page's plan slots know which tabs' thread pictures are ready.
  return !!project && switchNeedsWait(pagePlanFetch(core), tab.id, project, stitchView && liveCalc);
}

function useTabSwitcher(context: ShellContext): TabSwitcher<StripTab> {
  return useMemo(
    () =>
      createTabSwitcher<StripTab>({
        needsWait: (tab) => heavySwitch(context, tab),
        busy: { get: () => context.view.getState().workBusy, set: (name) => context.view.getState().setWorkBusy(name) },
        frame: animationFrame,
      }),
    [context],
  );
}

/** The tab strip between the toolbar and the canvas. */
export function TabBar() {
  const context = useShellContext();
  const { editor, stitchFiles } = context;
  const switcher = useTabSwitcher(context);
  const editorState = useStore(editor);
  const filesState = useStore(stitchFiles);
  const strip = tabStrip(editorState, filesState);
  // The tab whose unsaved work the window's own question is about.
  const [discarding, setDiscarding] = useState<string | null>(null);
  const roads: TabRoads = {
    editor: editor.getState,
    files: stitchFiles.getState,
    confirmDiscard: (tab) => {
      setDiscarding(tab.id);
      return false;
    },
  };
  const asked = discarding === null ? undefined : strip.tabs.find((tab) => tab.id === discarding);
  const stripRef = useRef<HTMLDivElement>(null);
  const [edges, setEdges] = useState({ left: false, right: false });
  const [renaming, setRenaming] = useState<string | null>(null);
  const press = useRef<Press | null>(null);
  const lastPress = useRef<{ id: string; at: number } | null>(null);
  const [drag, setDrag] = useState<{ id: string; target: { id: string; after: boolean } | null } | null>(null);

  const measure = useCallback(() => {
    const el = stripRef.current;
    if (!el) return;
    const left = el.scrollLeft > 1;
    const right = el.scrollWidth - el.clientWidth - el.scrollLeft > 1;
    setEdges((was) => (was.left === left && was.right === right ? was : { left, right }));
  }, []);

  useLayoutEffect(measure);
  useEffect(() => {
    const el = stripRef.current;
    if (!el) return;
    const onWheel = (event: WheelEvent) => {
      if (Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      el.scrollLeft += event.deltaY;
      event.preventDefault();
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    return () => {
      el.removeEventListener('wheel', onWheel);
      observer?.disconnect();
    };
  }, [measure]);

  const activeKey = strip.tabs.find((tab) => tab.active)?.id;
  useEffect(() => {
    stripRef.current?.querySelector('.ss-tab.is-active')?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [activeKey]);

  const scrollBy = (dx: number) => stripRef.current?.scrollBy({ left: dx, behavior: 'smooth' });

  const activate = (tab: StripTab) => void switcher.run(tab, () => activateTab(roads, tab));
  const startRename = (tab: StripTab) => {
    activateTab(roads, tab);
    setRenaming(tab.id);
  };

  const onPointerDown = (tab: StripTab, event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || renaming === tab.id) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const previous = lastPress.current;
    const renames = !!previous && previous.id === tab.id && event.timeStamp - previous.at < RENAME_PRESS_MS;
    lastPress.current = renames ? null : { id: tab.id, at: event.timeStamp };
    press.current = { tab, pointerId: event.pointerId, x: event.clientX, renames, dragging: false, target: null };
    if (!renames) return;
    // The press's own default would move the focus to the page after the field took it, ending the rename at once.
    event.preventDefault();
    startRename(tab);
  };

  const retarget = (current: Press, x: number) => {
    current.target = dropTarget(stripRef.current, current.tab, x);
    setDrag({ id: current.tab.id, target: current.target });
  };
  const edgeScroll = useEdgeScroll(stripRef, (x) => press.current?.dragging && retarget(press.current, x));

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = press.current;
    if (!current || current.renames || current.pointerId !== event.pointerId) return;
    if (!current.dragging && Math.abs(event.clientX - current.x) < DRAG_START_PX) return;
    current.dragging = true;
    retarget(current, event.clientX);
    edgeScroll.follow(event.clientX);
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const current = press.current;
    press.current = null;
    edgeScroll.stop();
    setDrag(null);
    if (!current || current.pointerId !== event.pointerId || current.renames) return;
    if (current.dragging && current.target) {
      // Each kind keeps its own order: the target is always of the dragged tab's kind.
      const store = current.tab.kind === 'design' ? editor.getState() : stitchFiles.getState();
      const at = store.tabs.indexOf(current.target.id);
      const before = current.target.after ? (store.tabs[at + 1] ?? null) : current.target.id;
      store.reorderTab(current.tab.id, before);
      return;
    }
    activate(current.tab);
  };

  const commitRename = (tab: StripTab, text: string) => {
    setRenaming(null);
    const name = renamedTo(text);
    if (name === null || name === tab.name) return;
    if (tab.kind === 'design') return editor.getState().setDesignName(name);
    const front = stitchFiles.getState().active();
    if (front?.id === tab.id) stitchFiles.getState().edit({ ...front.doc, name });
  };

  return (
    <div className="ss-tabbar">
      <button
        type="button"
        className="ss-tab-add"
        disabled={strip.full}
        title={strip.full ? translate('tabs.limitReached', { n: MAX_OPEN_TABS }) : translate('tabs.new')}
        aria-label={translate('tabs.new')}
        onClick={() => addDesignTab(roads)}
      >
        +
      </button>
      <ScrollButton side="left" idle={!edges.left} onClick={() => scrollBy(-SCROLL_STEP_PX)} />
      <div className="ss-tabstrip" role="tablist" ref={stripRef} onScroll={measure}>
        {strip.tabs.map((tab) => (
          <div
            key={`${tab.kind}:${tab.id}`}
            role="tab"
            data-tab-id={tab.id}
            data-tab-kind={tab.kind}
            aria-selected={tab.active}
            title={translate('tabs.rename')}
            className={tabClass(tab, drag)}
            onPointerDown={(event) => onPointerDown(tab, event)}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={() => {
              press.current = null;
              edgeScroll.stop();
              setDrag(null);
            }}
            onDoubleClick={() => startRename(tab)}
          >
            {tab.kind === 'stitch' && (
              <span className="ss-tab-badge" title={translate('tabs.stitchFile')}>
                ≋
              </span>
            )}
            {tab.dirty && <span className="ss-tab-dirty" title={translate('tabs.unsaved')} />}
            {renaming === tab.id ? (
              <RenameField name={tab.name} onDone={(text) => commitRename(tab, text)} onCancel={() => setRenaming(null)} />
            ) : (
              <span className="ss-tab-name">{tab.name === '' ? translate('tabs.untitled') : tab.name}</span>
            )}
            {tab.closable && (
              <button
                type="button"
                className="ss-tab-close"
                title={translate('tabs.close')}
                aria-label={translate('tabs.close')}
                onPointerDown={(event) => {
                  event.stopPropagation();
                  closeStripTab(roads, tab);
                }}
              >
                ×
              </button>
            )}
          </div>
        ))}
      </div>
      <ScrollButton side="right" idle={!edges.right} onClick={() => scrollBy(SCROLL_STEP_PX)} />
      {asked && (
        <ConfirmDialog
          title={translate('tabs.unsaved')}
          body={translate('tabs.closeConfirm')}
          confirmLabel={translate('tabs.close')}
          danger
          onCancel={() => setDiscarding(null)}
          onConfirm={() => {
            setDiscarding(null);
            discardStripTab(roads, asked);
          }}
        />
      )}
    </div>
  );
}

/**
 * While a tab is dragged near either end of the strip, the strip scrolls by
 * itself, faster the deeper the pointer is in the edge zone, so a tab can
 * reach a place that is scrolled out of view.
 */
function useEdgeScroll(stripRef: { readonly current: HTMLDivElement | null }, onScrolled: (x: number) => void) {
  const state = useRef<{ x: number; frame: number; last: number }>({ x: 0, frame: 0, last: 0 });
  const latest = useRef(onScrolled);
  latest.current = onScrolled;
  const stop = useCallback(() => {
    cancelAnimationFrame(state.current.frame);
    state.current.frame = 0;
  }, []);
  useEffect(() => stop, [stop]);
  const tick = useCallback((now: number) => {
    const s = state.current;
    const strip = stripRef.current;
    s.frame = 0;
    if (!strip) return;
    const box = strip.getBoundingClientRect();
    const speed = edgeScrollSpeed(s.x, box.left, box.right);
    if (speed === 0) return;
    const seconds = s.last ? Math.min(EDGE_STEP_CAP_S, (now - s.last) / 1000) : 0;
    s.last = now;
    const before = strip.scrollLeft;
    strip.scrollLeft = before + speed * seconds;
    if (strip.scrollLeft !== before) latest.current(s.x);
    s.frame = requestAnimationFrame(tick);
  }, [stripRef]);
  const follow = useCallback((x: number) => {
    const s = state.current;
    s.x = x;
    if (s.frame) return;
    s.last = 0;
    s.frame = requestAnimationFrame(tick);
  }, [tick]);
  return { follow, stop };
}

function tabClass(tab: StripTab, drag: { id: string; target: { id: string; after: boolean } | null } | null): string {
  let name = 'ss-tab';
  if (tab.active) name += ' is-active';
  if (drag?.id === tab.id) name += ' dragging';
  if (drag?.target?.id === tab.id) name += drag.target.after ? ' drop-after' : ' drop-before';
  return name;
}

/** The tab of the dragged tab's own kind under the pointer, and on which side of its middle. */
function dropTarget(strip: HTMLElement | null, dragged: StripTab, x: number): { id: string; after: boolean } | null {
  if (!strip) return null;
  for (const el of strip.querySelectorAll<HTMLElement>('.ss-tab')) {
    const box = el.getBoundingClientRect();
    if (x < box.left || x >= box.right) continue;
    if (el.dataset.tabKind !== dragged.kind || el.dataset.tabId === dragged.id) return null;
    return { id: el.dataset.tabId!, after: x >= box.left + box.width / 2 };
  }
  return null;
}

function ScrollButton({ side, idle, onClick }: { side: 'left' | 'right'; idle: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className={`ss-tab-scroll ss-tab-scroll-${side}${idle ? ' is-idle' : ''}`}
      title={translate(side === 'left' ? 'tabs.scrollLeft' : 'tabs.scrollRight')}
      aria-hidden={idle || undefined}
      tabIndex={idle ? -1 : 0}
      onClick={onClick}
    >
      {side === 'left' ? '‹' : '›'}
    </button>
  );
}

function RenameField({ name, onDone, onCancel }: { name: string; onDone: (text: string) => void; onCancel: () => void }) {
  const done = useRef(false);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.select(), []);
  const finish = (action: () => void) => {
    if (done.current) return;
    done.current = true;
    action();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') finish(() => onDone(event.currentTarget.value));
    else if (event.key === 'Escape') {
      event.stopPropagation();
      finish(onCancel);
    }
  };
  return (
    <input
      className="ss-tab-name-input"
      defaultValue={name}
      autoFocus
      ref={field}
      onPointerDown={(event) => event.stopPropagation()}
      onKeyDown={onKeyDown}
      onBlur={(event) => finish(() => onDone(event.currentTarget.value))}
    />
  );
}
