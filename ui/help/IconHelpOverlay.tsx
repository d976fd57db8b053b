// The icon help over the window: a dim scrim with holes around the icons of
// one screen area, a label of name and text beside each, an arrow from label
// to icon, and a bar to page through the areas. Input outside the bar closes
// it, except in the screenshot mode, where it stays until the next shot.
import { useEffect, useLayoutEffect, useState } from 'react';
import { useStore } from 'zustand';
import { translate, translateDynamic } from '../messages/i18n';
import { type HelpLabel, type HelpLimits, type HelpRect, type HelpTarget, layoutIconHelp } from './icon-help-layout';
import type { IconHelpStore } from './icon-help';
import './icon-help.css';

const SCRIM = 'rgba(10,13,18,0.62)';
const LAYOUT_DELAY_MS = 160;

function visibleRect(element: Element): HelpRect | null {
  const r = element.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return null;
  const style = getComputedStyle(element);
  return style.visibility === 'hidden' || style.display === 'none' ? null : { left: r.left, top: r.top, width: r.width, height: r.height };
}

/** The union of every visible element carrying each key; keys with none are left out. */
function findTargets(keys: readonly string[]): HelpTarget[] {
  const targets: HelpTarget[] = [];
  for (const key of keys) {
    const rects = [...document.querySelectorAll(`[data-help-key="${CSS.escape(key)}"]`)].map(visibleRect).filter((r): r is HelpRect => r !== null);
    if (rects.length === 0) continue;
    const left = Math.min(...rects.map((r) => r.left));
    const top = Math.min(...rects.map((r) => r.top));
    const right = Math.max(...rects.map((r) => r.left + r.width));
    const bottom = Math.max(...rects.map((r) => r.top + r.height));
    targets.push({ key, rect: { left, top, width: right - left, height: bottom - top } });
  }
  return targets;
}

function windowLimits(): HelpLimits {
  const rect = (selector: string) => document.querySelector(selector)?.getBoundingClientRect() ?? null;
  const tabs = rect('.ss-tabbar');
  const status = rect('.statusbar');
  const canvas = rect('.canvas-area') ?? rect('.stitch-file-view');
  const w = window.innerWidth;
  const h = window.innerHeight;
  return {
    top: Math.max(12, (tabs?.bottom ?? 0) + 12),
    bottom: Math.min(h - 12, (status?.top ?? h) - 12),
    left: Math.max(12, (canvas?.left ?? 0) - 40),
    right: Math.min(w - 12, (canvas?.right ?? w) - 12),
  };
}

interface Layout {
  readonly targets: readonly HelpTarget[];
  readonly labels: readonly HelpLabel[];
  readonly bar: HelpRect | null;
}

const hole = (r: HelpRect, pad = 3, radius = 5) => {
  const x = r.left - pad;
  const y = r.top - pad;
  const w = r.width + 2 * pad;
  const h = r.height + 2 * pad;
  return `M ${x + radius} ${y} H ${x + w - radius} A ${radius} ${radius} 0 0 1 ${x + w} ${y + radius} V ${y + h - radius} A ${radius} ${radius} 0 0 1 ${x + w - radius} ${y + h} H ${x + radius} A ${radius} ${radius} 0 0 1 ${x} ${y + h - radius} V ${y + radius} A ${radius} ${radius} 0 0 1 ${x + radius} ${y} Z`;
};

function head({ x, y, towards }: HelpLabel['tip']): string {
  const s = 6;
  if (towards === 'down') return `M ${x} ${y} L ${x - s / 1.4} ${y - s} L ${x + s / 1.4} ${y - s} Z`;
  const d = towards === 'left' ? 1 : -1;
  return `M ${x} ${y} L ${x + d * s} ${y - s / 1.4} L ${x + d * s} ${y + s / 1.4} Z`;
}

/** `screenshot`: opened by the screenshot hook; input does not close it. `toolKey` changes close it. */
export function IconHelpOverlay({ store, screenshot = false, toolKey }: { store: IconHelpStore; screenshot?: boolean; toolKey: string }) {
  const { open, page, pages } = useStore(store);
  const current = open ? pages[page] : undefined;
  const [layout, setLayout] = useState<Layout | null>(null);
  const [bar, setBar] = useState<HTMLDivElement | null>(null);

  useLayoutEffect(() => {
    if (!current) {
      setLayout(null);
      return;
    }
    const measure = () => {
      const targets = findTargets(current.keys);
      const rect = bar ? visibleRect(bar) : null;
      setLayout({ targets, labels: layoutIconHelp(current, targets, windowLimits()), bar: rect });
    };
    const timer = window.setTimeout(measure, LAYOUT_DELAY_MS);
    window.addEventListener('resize', measure);
    window.addEventListener('scroll', measure, true);
    return () => {
      window.clearTimeout(timer);
      window.removeEventListener('resize', measure);
      window.removeEventListener('scroll', measure, true);
    };
  }, [current, bar]);

  useEffect(() => {
    if (!open || screenshot) return;
    const outside = (event: Event) => {
      if (bar && event.target instanceof Node && bar.contains(event.target)) return;
      store.getState().close();
    };
    window.addEventListener('pointerdown', outside, true);
    window.addEventListener('keydown', outside, true);
    return () => {
      window.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('keydown', outside, true);
    };
  }, [open, screenshot, bar, store]);

  // Another tool means another screen: the labels would point at the wrong things.
  const [openedWith, setOpenedWith] = useState(toolKey);
  useEffect(() => {
    if (open && !screenshot && toolKey !== openedWith) store.getState().close();
    setOpenedWith(toolKey);
  }, [toolKey, open, screenshot, openedWith, store]);

  if (!current) return null;
  const shown = layout && layout.labels.length > 0 ? layout : null;
  const holes = shown ? [...shown.targets.map((t) => hole(t.rect)), ...(shown.bar ? [hole(shown.bar)] : [])].join(' ') : '';
  const w = window.innerWidth;
  const h = window.innerHeight;
  return (
    <div className="icon-help" data-page={current.id}>
      {shown && (
        <svg className="icon-help-scrim" width={w} height={h} aria-hidden="true">
          <path d={`M 0 0 H ${w} V ${h} H 0 Z ${holes}`} fill={SCRIM} fillRule="evenodd" />
          {shown.labels.map((label) => (
            <g key={label.key} className="icon-help-arrow">
              <path d={label.arrow} fill="none" stroke="#fff" strokeWidth={1.5} />
              <path d={head(label.tip)} fill="#fff" />
            </g>
          ))}
        </svg>
      )}
      {shown?.labels.map((label) => (
        <div key={label.key} className="icon-help-label" style={{ left: label.left, top: label.top, width: label.width }}>
          <div className="icon-help-name">{translateDynamic(`iconhelp.${label.key}.name`)}</div>
          {label.lines > 0 && (
            <div className="icon-help-text" style={{ WebkitLineClamp: label.lines, maxHeight: label.lines * 16 }}>
              {translateDynamic(`iconhelp.${label.key}.text`)}
            </div>
          )}
        </div>
      ))}
      <div ref={setBar} className="icon-help-bar" role="toolbar" aria-label={translate('iconhelp.show')}>
        <button type="button" className="btn" onClick={() => store.getState().prev()} aria-label={translate('iconhelp.prev')}>
          ‹
        </button>
        <span className="icon-help-page">{translateDynamic(`iconhelp.page.${current.id}`)}</span>
        <button type="button" className="btn" onClick={() => store.getState().next()} aria-label={translate('iconhelp.next')}>
          ›
        </button>
        <button type="button" className="btn" onClick={() => store.getState().close()}>
          {translate('iconhelp.hide')}
        </button>
      </div>
    </div>
  );
}
