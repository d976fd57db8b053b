// The pen's path so far, the rubber band to the pointer, the last anchor's
// handles and the anchors, the first one marked as the one that closes.
import { useStore } from 'zustand';
import type { Anchor, Point } from '../../model/path';
import { pathText } from '../../view/path-text';
import type { ToolOverlayProps } from '../registry';
import { WithCopies } from '../overlay-parts';

function band(last: Anchor, pointer: Point): string {
  const c = last.hOut ?? last.p;
  return `M${last.p.x} ${last.p.y}C${c.x} ${c.y} ${pointer.x} ${pointer.y} ${pointer.x} ${pointer.y}`;
}

export function PenOverlay({ gesture, px }: ToolOverlayProps) {
  const pen = useStore(gesture, (s) => s.pen);
  if (!pen || pen.anchors.length === 0) return null;
  const { anchors, pointer } = pen;
  const last = anchors.at(-1)!;
  const stroke = 1.4 / px;
  return (
    <g className="ss-pen-overlay">
      <WithCopies gesture={gesture}>
        <path d={pathText({ subpaths: [{ closed: false, anchors: anchors as Anchor[] }] })} fill="none" stroke="var(--accent)" strokeWidth={stroke} />
      </WithCopies>
      {pointer && <path d={band(last, pointer)} fill="none" stroke="var(--accent)" strokeWidth={stroke} strokeDasharray={`${4 / px} ${3 / px}`} />}
      {last.smooth && last.hIn && last.hOut && (
        <g>
          <line x1={last.hIn.x} y1={last.hIn.y} x2={last.hOut.x} y2={last.hOut.y} stroke="var(--accent)" strokeWidth={1 / px} />
          <circle cx={last.hIn.x} cy={last.hIn.y} r={2.6 / px} fill="#fff" />
          <circle cx={last.hOut.x} cy={last.hOut.y} r={2.6 / px} fill="#fff" />
        </g>
      )}
      {anchors.map((a, i) => {
        const half = (i === 0 ? 4 : 3) / px;
        return (
          <rect
            key={i}
            className={i === 0 ? 'ss-pen-first' : 'ss-pen-anchor'}
            x={a.p.x - half}
            y={a.p.y - half}
            width={2 * half}
            height={2 * half}
            fill={i === 0 ? '#cfe0ff' : '#fff'}
            stroke="var(--accent)"
            strokeWidth={1.2 / px}
          />
        );
      })}
    </g>
  );
}
