// The freehand satin width: a vertical slider from 8 mm at the top to 1 mm
// at the bottom, with the pen pressure switch above it. While it is dragged
// a dashed circle shows the width at the view's scale; an abandoned drag
// puts the old width back.
import { type PointerEvent, useEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { ViewStore } from '../../editor/view-store';
import { formatNumber, translate } from '../../messages/i18n';
import { MAX_WIDTH_MM, MIN_WIDTH_MM, NARROW_WIDTH_MM, WidthDrag, widthAfterKey, widthAtHeight } from './width-slider';

export interface WidthSliderProps {
  readonly view: ViewStore;
  /** The width the slider shows while the view store holds none (the settings' satin width). */
  readonly automaticMm: number;
  readonly top: number;
}

export function WidthSlider({ view, automaticMm, top }: WidthSliderProps) {
  const set = useStore(view, (s) => s.freehandSatinWidthMm);
  const pressure = useStore(view, (s) => s.freehandPressure);
  const scale = useStore(view, (s) => s.viewport.scale);
  const rail = useRef<HTMLDivElement>(null);
  const drag = useRef<WidthDrag | null>(null);
  const [dragging, setDragging] = useState(false);
  const width = set ?? automaticMm;
  const valueText = `${oneDecimal(width)} ${translate('common.mm')}`;
  const label = translate(pressure ? 'editor.freehand.maxWidth' : 'editor.freehand.width');

  const restore = () => {
    drag.current?.restore();
    drag.current = null;
    setDragging(false);
  };
  useEffect(() => {
    if (!dragging) return;
    const onHidden = () => document.visibilityState === 'hidden' && restore();
    window.addEventListener('blur', restore);
    document.addEventListener('visibilitychange', onHidden);
    return () => {
      window.removeEventListener('blur', restore);
      document.removeEventListener('visibilitychange', onHidden);
    };
  }, [dragging]);

  const widthAt = (event: PointerEvent) => {
    const box = rail.current!.getBoundingClientRect();
    return widthAtHeight(event.clientY - box.top, box.height);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // A pointer the page no longer knows cannot be captured; the drag still follows it over the rail.
    }
    event.currentTarget.focus();
    drag.current = new WidthDrag(view);
    drag.current.move(widthAt(event));
    setDragging(true);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => drag.current?.move(widthAt(event));
  const onPointerUp = () => {
    drag.current?.finish();
    drag.current = null;
    setDragging(false);
  };

  return (
    <div className="ss-freehand-width" style={{ top }} onPointerDown={(e) => e.stopPropagation()}>
      <button
        type="button"
        className={pressure ? 'ss-grid-btn ss-freehand-pressure is-active' : 'ss-grid-btn ss-freehand-pressure'}
        aria-pressed={pressure}
        title={translate('editor.freehand.pressureHint')}
        aria-label={translate('editor.freehand.pressure')}
        onClick={() => view.getState().setFreehandPressure(!pressure)}
      >
        ✎
      </button>
      <div
        ref={rail}
        className="ss-freehand-width-rail"
        role="slider"
        tabIndex={0}
        aria-orientation="vertical"
        aria-label={label}
        title={label}
        aria-valuemin={MIN_WIDTH_MM}
        aria-valuemax={MAX_WIDTH_MM}
        aria-valuenow={width}
        aria-valuetext={valueText}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={restore}
        onLostPointerCapture={() => drag.current && restore()}
        onBlur={() => drag.current && restore()}
        onKeyDown={(event) => {
          if (event.key === 'Escape' && drag.current) {
            event.stopPropagation();
            restore();
            return;
          }
          const next = widthAfterKey(width, event.key);
          if (next === null) return;
          event.preventDefault();
          event.stopPropagation();
          view.getState().setFreehandSatinWidthMm(next);
        }}
      >
        <div className="ss-freehand-width-fill" style={{ height: `${((width - MIN_WIDTH_MM) / (MAX_WIDTH_MM - MIN_WIDTH_MM)) * 100}%` }} />
        <div className="ss-freehand-width-knob" style={{ bottom: `${((width - MIN_WIDTH_MM) / (MAX_WIDTH_MM - MIN_WIDTH_MM)) * 100}%` }} />
      </div>
      <div className="ss-freehand-width-value">{valueText}</div>
      {width < NARROW_WIDTH_MM && (
        <div className="ss-freehand-width-warn" role="note">
          {translate('satinProfile.narrowWarning')}
        </div>
      )}
      {dragging && (
        <div className="ss-freehand-width-circle" style={{ width: width * scale, height: width * scale }}>
          <span>{valueText}</span>
        </div>
      )}
    </div>
  );
}

/** The width with exactly one decimal, in the language's number format. */
function oneDecimal(mm: number): string {
  const text = formatNumber(mm, 1);
  return Number.isInteger(Math.round(mm * 10) / 10) ? `${text}${formatNumber(0.5, 1).charAt(1)}0` : text;
}
