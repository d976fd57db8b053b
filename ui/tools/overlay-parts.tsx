// Pieces the tool overlays share: symmetry copies of a preview and the hint
// next to the pointer. Sizes are screen pixels divided by `px`.
import type { ReactNode } from 'react';
import { useStore } from 'zustand';
import { translate } from '../messages/i18n';
import type { GestureStore } from './gesture-store';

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
