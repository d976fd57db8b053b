import { type KeyboardEvent, type PointerEvent, type ReactNode, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Icon } from './icons';
import { translate } from '../messages/i18n';
import {
  type Area,
  type Size,
  clampPosition,
  clampSize,
  keyResize,
  panelSize,
  readPanelSize,
  storePanelSize,
  usableArea,
} from './floating-layout';

export interface FloatingPanelProps {
  readonly id: string;
  readonly label: string;
  readonly position: { readonly x: number; readonly y: number };
  onPositionChange(x: number, y: number): void;
  onDock(): void;
  readonly accessory?: ReactNode;
  /** Marks the body for tests and styles, as the docked panel's body is marked. */
  readonly bodyMarker?: string;
  readonly children?: ReactNode;
}

function inset(style: CSSStyleDeclaration, name: string): number {
  const value = parseFloat(style.getPropertyValue(name));
  return Number.isFinite(value) ? value : 0;
}

function measureArea(): Area {
  const v = window.visualViewport;
  const viewport = v
    ? { left: v.offsetLeft, top: v.offsetTop, width: v.width, height: v.height }
    : { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight };
  const style = getComputedStyle(document.documentElement);
  return usableArea(viewport, { left: inset(style, '--sat-l'), top: inset(style, '--sat-t'), right: inset(style, '--sat-r'), bottom: inset(style, '--sat-b') });
}

/** A gesture on the frame: moving by the head or resizing by the grip, from where the pointer went down. */
interface Gesture {
  readonly kind: 'move' | 'resize';
  readonly pointerId: number;
  readonly startX: number;
  readonly startY: number;
  readonly origin: { x: number; y: number };
  readonly size: Size;
}

/**
 * A panel floating over the editor: moved by its head, resized by the grip in
 * its foot (also with the arrow keys), kept inside the usable area. Its
 * place lives with the caller, its size in web storage.
 */
export function FloatingPanel(props: FloatingPanelProps) {
  const { id, position, onPositionChange } = props;
  const frame = useRef<HTMLDivElement>(null);
  const gesture = useRef<Gesture | null>(null);
  const [area, setArea] = useState(measureArea);
  const [stored, setStored] = useState(() => readPanelSize(localStorage, id));
  const size = panelSize(area, stored);

  useEffect(() => {
    const remeasure = () => {
      gesture.current = null;
      setArea(measureArea());
    };
    window.addEventListener('resize', remeasure);
    window.visualViewport?.addEventListener('resize', remeasure);
    window.visualViewport?.addEventListener('scroll', remeasure);
    return () => {
      window.removeEventListener('resize', remeasure);
      window.visualViewport?.removeEventListener('resize', remeasure);
      window.visualViewport?.removeEventListener('scroll', remeasure);
    };
  }, []);

  const frameSize = (): Size => ({ width: frame.current?.offsetWidth ?? size.width, height: frame.current?.offsetHeight ?? 0 });

  // After each layout the panel stands at its place, clamped; a clamped place is reported back.
  useLayoutEffect(() => {
    const element = frame.current;
    if (!element || gesture.current) return;
    const at = clampPosition(position, frameSize(), area);
    element.style.left = `${at.x}px`;
    element.style.top = `${at.y}px`;
    if (at.x !== position.x || at.y !== position.y) onPositionChange(at.x, at.y);
  });

  const begin = (kind: Gesture['kind'], event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || !frame.current) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    const box = frame.current.getBoundingClientRect();
    gesture.current = {
      kind,
      pointerId: event.pointerId,
      startX: event.clientX,
      startY: event.clientY,
      origin: { x: box.left, y: box.top },
      size: { width: box.width, height: box.height },
    };
  };

  const onMove = (event: PointerEvent<HTMLElement>) => {
    const g = gesture.current;
    const element = frame.current;
    if (!g || !element || g.pointerId !== event.pointerId) return;
    const dx = event.clientX - g.startX;
    const dy = event.clientY - g.startY;
    if (g.kind === 'move') {
      const at = clampPosition({ x: g.origin.x + dx, y: g.origin.y + dy }, g.size, area);
      element.style.left = `${at.x}px`;
      element.style.top = `${at.y}px`;
    } else {
      const next = clampSize({ width: g.size.width + dx, height: g.size.height + dy }, g.origin, area);
      element.style.width = `${next.width}px`;
      element.style.height = `${next.height}px`;
    }
  };

  const resized = useCallback(
    (next: Size) => {
      storePanelSize(localStorage, id, next);
      setStored(next);
    },
    [id],
  );

  const onUp = (event: PointerEvent<HTMLElement>) => {
    const g = gesture.current;
    const element = frame.current;
    if (!g || !element || g.pointerId !== event.pointerId) return;
    gesture.current = null;
    const box = element.getBoundingClientRect();
    if (g.kind === 'move') onPositionChange(Math.round(box.left), Math.round(box.top));
    else resized({ width: Math.round(box.width), height: Math.round(box.height) });
  };

  const onGripKey = (event: KeyboardEvent<HTMLElement>) => {
    const box = frame.current?.getBoundingClientRect();
    if (!box) return;
    const next = keyResize({ width: box.width, height: box.height }, event.key, event.shiftKey);
    if (!next) return;
    event.preventDefault();
    resized(clampSize(next, { x: box.left, y: box.top }, area));
  };

  const onHeadDown = (event: PointerEvent<HTMLElement>) => {
    if ((event.target as HTMLElement).closest('button')) return;
    begin('move', event);
  };

  return createPortal(
    <div
      ref={frame}
      className="panel-float"
      role="dialog"
      aria-label={props.label}
      data-floating-panel={id}
      style={{ width: size.width, height: size.height ?? undefined, minHeight: size.minHeight, maxHeight: size.maxHeight }}
    >
      <header className="panel-float-head" onPointerDown={onHeadDown} onPointerMove={onMove} onPointerUp={onUp} onPointerCancel={onUp}>
        <h2>{props.label}</h2>
        {props.accessory}
        <button type="button" className="panel-float-dock" title={translate('objlist.dock')} aria-label={translate('objlist.dock')} onClick={props.onDock}>
          <Icon name="dock" />
        </button>
      </header>
      <div className="panel-float-body" data-panel-body={props.bodyMarker}>
        {props.children}
      </div>
      <footer className="panel-float-foot">
        <span
          className="panel-float-resize"
          role="separator"
          tabIndex={0}
          title={translate('sidebar.resizeFloating')}
          aria-label={translate('sidebar.resizeFloating')}
          onPointerDown={(event) => begin('resize', event)}
          onPointerMove={onMove}
          onPointerUp={onUp}
          onPointerCancel={onUp}
          onKeyDown={onGripKey}
        />
      </footer>
    </div>,
    document.body,
  );
}
