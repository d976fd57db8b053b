// The colour pop-up: a saturation and value square, a hue strip, the hex
// field, the recently used colours and the pipette that takes an object's
// colour from the canvas. It answers one colour (confirm) or none (cancel).
import { type KeyboardEvent, type PointerEvent, type RefObject, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { type StoreApi, useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import { translate } from '../../messages/i18n';
import type { MessageKey } from '../../messages/message-keys';
import { type ColourPickStore, cancelColorPick, requestColorPick } from './colour-pick';
import { DEFAULT_COLOUR, type Hsv, hexToHsv, hsvToHex, normaliseHex, pickerPlace, recentColours } from './colour-model';
import './colour-picker.css';

/** The window's stores, where the picker runs beside an editor: recent colours, the pipette, tab changes. */
export interface ColourPickerStores {
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly stitchFiles?: StitchFileStore;
  /** The window's pipette request and its canvases. */
  readonly colourPick: ColourPickStore;
}

export interface ColourPickerProps {
  readonly anchor: HTMLElement;
  readonly initial: string;
  readonly confirmLabel: MessageKey;
  readonly onConfirm: (hex: string) => void;
  readonly onCancel: () => void;
  readonly stores?: ColourPickerStores;
}

// Stands in for the view store of a picker outside the editor: never busy.
const NO_VIEW: StoreApi<{ readonly canvasBusy: boolean }> = createStore(() => ({ canvasBusy: false }));
// Stands in for the pipette of a picker outside the editor: no canvas to press on.
const NO_CANVASES: StoreApi<{ readonly canvases: number }> = createStore(() => ({ canvases: 0 }));

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** A drag over a box that reports where the pointer is in it, 0 … 1 each way. */
function useBoxDrag(onAt: (fx: number, fy: number) => void) {
  const report = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    onAt(clamp01((event.clientX - box.left) / Math.max(1, box.width)), clamp01((event.clientY - box.top) / Math.max(1, box.height)));
  };
  return {
    onPointerDown: (event: PointerEvent<HTMLDivElement>) => {
      if (event.button !== 0) return;
      try {
        event.currentTarget.setPointerCapture(event.pointerId);
      } catch {
        // Without capture the drag still follows while the pointer stays over the box.
      }
      report(event);
    },
    onPointerMove: (event: PointerEvent<HTMLDivElement>) => {
      if ((event.buttons & 1) === 1) report(event);
    },
  };
}

/** While the pipette waits, presses outside the pop-up and the canvas do nothing. */
function useSwallowOutside(picking: boolean, popup: RefObject<HTMLDivElement | null>) {
  useEffect(() => {
    if (!picking) return;
    document.body.classList.add('canvas-color-picking');
    const swallow = (event: Event) => {
      const target = event.target as Element | null;
      if (popup.current?.contains(target) || target?.closest?.('.ss-canvas-wrap')) return;
      event.preventDefault();
      event.stopPropagation();
    };
    const kinds = ['pointerdown', 'mousedown', 'click'] as const;
    for (const kind of kinds) window.addEventListener(kind, swallow, true);
    return () => {
      document.body.classList.remove('canvas-color-picking');
      for (const kind of kinds) window.removeEventListener(kind, swallow, true);
    };
  }, [picking, popup]);
}

export function ColourPicker({ anchor, initial, confirmLabel, onConfirm, onCancel, stores }: ColourPickerProps) {
  const popup = useRef<HTMLDivElement>(null);
  const [hsv, setHsv] = useState<Hsv>(() => hexToHsv(normaliseHex(initial) ?? DEFAULT_COLOUR));
  const [text, setText] = useState(() => hsvToHex(hsv));
  const [picking, setPicking] = useState(false);
  const [place, setPlace] = useState({ left: 0, top: 0 });
  const canvases = useStore(stores?.colourPick ?? NO_CANVASES, (s) => s.canvases);
  const busyStore: StoreApi<{ readonly canvasBusy: boolean }> = stores?.view ?? NO_VIEW;
  const busy = useStore(busyStore, (s) => s.canvasBusy);
  const latest = useRef({ onCancel, picking });
  latest.current = { onCancel, picking };
  const hex = hsvToHex(hsv);
  const recent = stores ? recentColours(stores) : [];

  useEffect(() => setText(hex), [hex]);
  useLayoutEffect(() => {
    const box = anchor.getBoundingClientRect();
    setPlace(pickerPlace(box, window.innerWidth, window.innerHeight));
    popup.current?.focus();
  }, [anchor]);
  useSwallowOutside(picking, popup);
  // A pipette left waiting would take the next press on the canvas.
  const colourPick = stores?.colourPick;
  useEffect(() => () => colourPick && cancelColorPick(colourPick), [colourPick]);

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (latest.current.picking) return stopPicking();
      latest.current.onCancel();
    };
    const onDown = (event: globalThis.PointerEvent) => {
      const target = event.target as Node;
      if (latest.current.picking || popup.current?.contains(target) || anchor.contains(target)) return;
      latest.current.onCancel();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('pointerdown', onDown, true);
    const offTab = stores?.editor.subscribe((s, before) => s.activeTabId !== before.activeTabId && latest.current.onCancel());
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('pointerdown', onDown, true);
      offTab?.();
    };
  }, [anchor, stores]);

  const stopPicking = () => {
    if (stores) cancelColorPick(stores.colourPick);
    setPicking(false);
  };
  const startPicking = () => {
    if (!stores) return;
    setPicking(true);
    requestColorPick(stores.colourPick, stores.editor, (picked) => {
      setHsv(hexToHsv(picked));
      setPicking(false);
    });
  };
  const applyText = () => {
    const typed = normaliseHex(text);
    if (typed) setHsv(hexToHsv(typed));
    setText(typed ?? hex);
  };
  const confirm = () => onConfirm(normaliseHex(text) ?? hex);

  const square = useBoxDrag((fx, fy) => setHsv((c) => ({ ...c, s: fx, v: 1 - fy })));
  const strip = useBoxDrag((_fx, fy) => setHsv((c) => ({ ...c, h: fy * 360 })));
  const pipette = stores && canvases > 0 && !busy;

  return createPortal(
    <div
      ref={popup}
      className={picking ? 'colorpick cp-object-mode' : 'colorpick'}
      role="dialog"
      aria-label={translate('color.picker')}
      tabIndex={-1}
      style={picking ? undefined : { left: place.left, top: place.top }}
      onKeyDown={(event: KeyboardEvent<HTMLDivElement>) => {
        if (event.key === 'Enter' && event.target === popup.current) confirm();
      }}
    >
      {picking ? (
        <div className="cp-pick-hint">
          <p>{translate('color.pickObjectHint')}</p>
          <button type="button" className="btn" onClick={stopPicking}>
            {translate('common.cancel')}
          </button>
        </div>
      ) : (
        <>
          <div className="cp-area">
            <div className="cp-sv" style={{ background: `hsl(${hsv.h} 100% 50%)` }} {...square}>
              <div className="cp-sv-white" />
              <div className="cp-sv-black" />
              <div className="cp-sv-mark" style={{ left: `${hsv.s * 100}%`, top: `${(1 - hsv.v) * 100}%` }} />
            </div>
            <div className="cp-hue" {...strip}>
              <div className="cp-hue-mark" style={{ top: `${(hsv.h / 360) * 100}%` }} />
            </div>
          </div>
          <div className="cp-row">
            <span className="cp-preview" style={{ background: hex }} />
            <input
              className="cp-hex"
              aria-label={translate('color.hex')}
              value={text}
              spellCheck={false}
              autoComplete="off"
              onChange={(event) => setText(event.target.value)}
              onBlur={applyText}
              onKeyDown={(event) => {
                if (event.key === 'Enter') applyText();
              }}
            />
            {pipette && (
              <button type="button" className="tool-btn cp-pipette" title={translate('color.pickObject')} aria-label={translate('color.pickObject')} onClick={startPicking}>
                <PipetteGlyph />
              </button>
            )}
          </div>
          {recent.length > 0 && (
            <div className="cp-recent" role="group" aria-label={translate('color.recent')}>
              <span className="cp-recent-label">{translate('color.recent')}</span>
              {recent.map((c) => (
                <button key={c} type="button" className="swatch cp-recent-swatch" style={{ background: c }} title={c} aria-label={c} onClick={() => setHsv(hexToHsv(c))} />
              ))}
            </div>
          )}
          <div className="cp-actions">
            <button type="button" className="btn" onClick={onCancel}>
              {translate('common.cancel')}
            </button>
            <button type="button" className="btn btn-primary cp-confirm" onClick={confirm}>
              {translate(confirmLabel)}
            </button>
          </div>
        </>
      )}
    </div>,
    document.body,
  );
}

function PipetteGlyph() {
  return (
    <svg className="icon" width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M10.5 2.5l3 3-1.5 1.5-3-3z" />
      <path d="M9 4l3 3-6 6H3v-3z" />
    </svg>
  );
}
