// The measured line with its ends and the readout beside its midpoint.
import { useStore } from 'zustand';
import { formatFixed, formatInteger, translate } from '../../messages/i18n';
import type { ToolOverlayProps } from '../registry';
import { measureLine } from './measure-line';

export function MeasureOverlay({ gesture, px }: ToolOverlayProps) {
  const measurement = useStore(gesture, (s) => s.measurement);
  if (!measurement) return null;
  const { a, b } = measurement;
  const m = measureLine(a, b);
  const x = (a.x + b.x) / 2 + 12 / px;
  const y = (a.y + b.y) / 2 - 10 / px;
  const readout = translate('editor.measure.readout', {
    d: formatFixed(m.dist, 1),
    deg: formatInteger(m.angle),
    dx: formatFixed(m.dx, 1),
    dy: formatFixed(m.dy, 1),
  });
  const stitches = translate('editor.measure.stitches', { n3: formatInteger(m.stitches[0]!), n4: formatInteger(m.stitches[1]!) });
  return (
    <g className="ss-measure">
      <line x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke="var(--accent)" strokeWidth={1.4 / px} strokeLinecap="round" />
      {[a, b].map((p, i) => (
        <circle key={i} cx={p.x} cy={p.y} r={2.6 / px} fill="var(--accent)" stroke="#fff" strokeWidth={1 / px} />
      ))}
      <text className="ss-measure-readout" x={x} y={y} fontSize={12 / px} fill="var(--text)" stroke="var(--bg-panel)" strokeWidth={3 / px} paintOrder="stroke">
        <tspan x={x}>{readout}</tspan>
        <tspan x={x} dy={15 / px}>
          {stitches}
        </tspan>
      </text>
    </g>
  );
}
