import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { isTouchPrimary } from '../host/platform';

const TIP_GAP_PX = 8;
/** The tip's widest (264 px) plus its gap: a dot near the left edge still has its tip on screen. */
const TIP_MIN_RIGHT_PX = 272;

interface TipPlace {
  right: number;
  middle: number;
}

/** An "i" that explains the setting beside it: hover or focus with a mouse, a tap on touch screens. */
export function InfoDot({ text, label }: { text: string; label?: string }) {
  const dotRef = useRef<HTMLSpanElement>(null);
  const [place, setPlace] = useState<TipPlace | null>(null);
  const touch = isTouchPrimary();

  const open = () => {
    const box = dotRef.current?.getBoundingClientRect();
    if (box) setPlace({ right: Math.max(TIP_MIN_RIGHT_PX, box.left - TIP_GAP_PX), middle: box.top + box.height / 2 });
  };
  const close = () => setPlace(null);

  useEffect(() => {
    if (!place || !touch) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!dotRef.current?.contains(event.target as Node)) close();
    };
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('scroll', close, true);
    return () => {
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('scroll', close, true);
    };
  }, [place, touch]);

  return (
    <>
      <span
        ref={dotRef}
        className="info-dot"
        role="note"
        tabIndex={0}
        aria-label={label ? `${label}: ${text}` : text}
        onPointerEnter={touch ? undefined : open}
        onPointerLeave={touch ? undefined : close}
        onFocus={touch ? undefined : open}
        onBlur={touch ? undefined : close}
        onClick={(event) => {
          // Inside a label the click would also toggle the label's control.
          event.preventDefault();
          if (touch) {
            if (place) close();
            else open();
          }
        }}
      >
        i
      </span>
      {place &&
        createPortal(
          <span
            className="info-dot-tip"
            role="tooltip"
            style={{ left: place.right, top: place.middle }}
          >
            {text}
          </span>,
          document.body,
        )}
    </>
  );
}
