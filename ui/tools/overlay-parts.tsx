// Pieces the tool overlays share: symmetry copies of a preview, the hint
// next to the pointer and the selection band. Sizes are screen pixels divided by `px`.
import type { ReactNode } from 'react';
import { useStore } from 'zustand';
import { translate } from '../messages/i18n';
import type { GestureStore } from '../view/gesture-store';

/** The preview once as drawn and once more under each symmetry placement. */
export function WithCopies({ gesture, children }: { gesture: GestureStore; children: ReactNode }) {
  const copies = useStore(gesture, (s) => s.copies);
  return (
    <>
      {children}
      {copies.map((t, i) => (
        <g key={i} transform={`matrix(${t.join(' ')})`} opacity={0.6}>
          {children}
        </g>
      ))}
    </>
  );
}

export function HintText({ gesture, px }: { gesture: GestureStore; px: number }) {
  const hint = useStore(gesture, (s) => s.hint);
  if (!hint) return null;
  return (
    <text
      className="ss-tool-pointer-hint"
      x={hint.at.x + 12 / px}
      y={hint.at.y - 10 / px}
      fontSize={12 / px}
      fill="var(--text)"
      stroke="var(--bg-panel)"
      strokeWidth={3 / px}
      paintOrder="stroke"
    >
      {translate(hint.key, hint.params)}
    </text>
  );
}

/** The band a selection drag spans, in design millimetres. */
export function BandRect({ gesture, px }: { gesture: GestureStore; px: number }) {
  const band = useStore(gesture, (s) => s.band);
  return band ? (
    <rect
      className="ss-band"
      x={Math.min(band.x0, band.x1)}
      y={Math.min(band.y0, band.y1)}
      width={Math.abs(band.x1 - band.x0)}
      height={Math.abs(band.y1 - band.y0)}
      fill="var(--accent)"
      fillOpacity={0.08}
      stroke="var(--accent)"
      strokeWidth={1 / px}
      strokeDasharray={`${4 / px} ${3 / px}`}
    />
  ) : null;
}
