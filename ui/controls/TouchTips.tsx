// The tip of a long press or a pen hover, for the whole window: listens on
// the document, finds the titled element under the pointer and draws its
// name and help text beside it (touch-tips.ts has the timing and placement).
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { type TipContent, type TipPointer, createTipMachine, placeTip, tipArea, tipContent, tipMaxSize } from './touch-tips';
import './touch-tips.css';

const TEXT_FIELDS = 'input, textarea, select, [contenteditable=""], [contenteditable="true"]';
const OWN_PRESS = '[data-scrub], [data-own-long-press]';

function titledAt(node: EventTarget | null): HTMLElement | null {
  if (!(node instanceof Element) || node.closest(TEXT_FIELDS)) return null;
  const element = node.closest<HTMLElement>('[title], [data-help-key]');
  return element && tipContent(contentSource(element)) ? element : null;
}

const contentSource = (element: HTMLElement) => ({ title: element.getAttribute('title') ?? '', helpKey: element.dataset.helpKey ?? null });
const pointerKind = (event: PointerEvent): TipPointer => (event.pointerType === 'pen' ? 'pen' : event.pointerType === 'mouse' ? 'mouse' : 'touch');

// The theme's safe-area insets are expressions of env(): a probe resolves them to pixels.
function safeInsets() {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;visibility:hidden;padding:var(--sat-t,0) var(--sat-r,0) var(--sat-b,0) var(--sat-l,0)';
  document.body.appendChild(probe);
  const style = getComputedStyle(probe);
  const insets = { top: parseFloat(style.paddingTop) || 0, right: parseFloat(style.paddingRight) || 0, bottom: parseFloat(style.paddingBottom) || 0, left: parseFloat(style.paddingLeft) || 0 };
  probe.remove();
  return insets;
}

function viewportRect() {
  const v = window.visualViewport;
  return v ? { left: v.offsetLeft, top: v.offsetTop, width: v.width, height: v.height } : { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight };
}

interface Shown {
  readonly anchor: HTMLElement;
  readonly content: TipContent;
}

/** `mouseHovers` for tablets with a mouse attached. */
export function TouchTips({ mouseHovers = false }: { mouseHovers?: boolean }) {
  const [shown, setShown] = useState<Shown | null>(null);
  useEffect(() => {
    const machine = createTipMachine<HTMLElement>(
      {
        show: (anchor) => {
          const content = tipContent(contentSource(anchor));
          setShown(content ? { anchor, content } : null);
        },
        hide: () => setShown(null),
      },
      { set: (run, ms) => window.setTimeout(run, ms), clear: (handle) => window.clearTimeout(handle as number) },
      mouseHovers,
    );
    const onMove = (event: PointerEvent) => {
      machine.move(event.clientX, event.clientY);
      machine.hover(pointerKind(event), event.buttons, titledAt(event.target));
    };
    const onDown = (event: PointerEvent) => {
      const excluded = event.target instanceof Element && event.target.closest(OWN_PRESS) !== null;
      machine.down(pointerKind(event), titledAt(event.target), event.clientX, event.clientY, excluded);
    };
    const onUp = () => machine.up();
    const onCancel = () => machine.cancel();
    const onClick = (event: MouseEvent) => {
      if (!machine.click()) return;
      event.preventDefault();
      event.stopPropagation();
    };
    document.addEventListener('pointermove', onMove, true);
    document.addEventListener('pointerdown', onDown, true);
    document.addEventListener('pointerup', onUp, true);
    document.addEventListener('pointercancel', onCancel, true);
    document.addEventListener('click', onClick, true);
    return () => {
      machine.cancel();
      document.removeEventListener('pointermove', onMove, true);
      document.removeEventListener('pointerdown', onDown, true);
      document.removeEventListener('pointerup', onUp, true);
      document.removeEventListener('pointercancel', onCancel, true);
      document.removeEventListener('click', onClick, true);
    };
  }, [mouseHovers]);
  return shown ? <Tip key={shown.anchor.dataset.helpKey ?? shown.content.name} {...shown} /> : null;
}

function Tip({ anchor, content }: Shown) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  useLayoutEffect(() => {
    const tip = ref.current;
    if (!tip) return;
    const viewport = viewportRect();
    const box = anchor.getBoundingClientRect();
    const size = tip.getBoundingClientRect();
    const next = placeTip(box, { width: size.width, height: size.height }, tipArea(viewport, safeInsets()));
    // Re-placed only when it moves by half a pixel or more, so it does not shiver.
    setPlace((was) => (was && Math.abs(was.left - next.left) < 0.5 && Math.abs(was.top - next.top) < 0.5 ? was : next));
  }, [anchor, content]);
  const max = tipMaxSize(window.innerWidth, window.innerHeight);
  return (
    <div
      ref={ref}
      className="touch-tip"
      role="tooltip"
      style={{ left: place?.left ?? 0, top: place?.top ?? 0, maxWidth: max.width, maxHeight: max.height, visibility: place ? 'visible' : 'hidden' }}
    >
      <div className="touch-tip-name">{content.name}</div>
      {content.body && <div className="touch-tip-body">{content.body}</div>}
    </div>
  );
}
