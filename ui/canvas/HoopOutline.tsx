// The hoop drawn by the canvas itself: a dashed frame (warn-coloured while an
// object lies outside it), a centre cross, edge ticks and the mount side.
import type { Hoop } from '../model/project';
import { translateDynamic } from '../messages/i18n';

const MOUNT = '#1f9e8f';
const HOOP_LINE = '#828b98';

export function HoopOutline({ hoop, px, warn }: { hoop: Hoop; px: number; warn: boolean }) {
  const w = hoop.widthMm;
  const h = hoop.heightMm;
  const arm = Math.min(5, w / 8, h / 8);
  const tick = Math.min(3.5, w / 10, h / 10);
  const thin = 1.1 / px;
  return (
    <g className="ss-hoop">
      <rect
        className={warn ? 'ss-hoop-frame is-warn' : 'ss-hoop-frame'}
        x={-w / 2}
        y={-h / 2}
        width={w}
        height={h}
        fill="none"
        stroke={warn ? 'var(--warn)' : HOOP_LINE}
        strokeWidth={1.6 / px}
        strokeDasharray={`${6 / px} ${4 / px}`}
      />
      <g stroke={HOOP_LINE} strokeWidth={thin}>
        <line x1={-arm} y1={0} x2={arm} y2={0} />
        <line x1={0} y1={-arm} x2={0} y2={arm} />
        <line x1={0} y1={-h / 2} x2={0} y2={-h / 2 + tick} />
        <line x1={0} y1={h / 2} x2={0} y2={h / 2 - tick} />
        <line x1={-w / 2} y1={0} x2={-w / 2 + tick} y2={0} />
        <line x1={w / 2} y1={0} x2={w / 2 - tick} y2={0} />
      </g>
      <MountSide x={-w / 2} y={-h / 2} w={w} h={h} side={hoop.mountSide ?? 'left'} px={px} />
    </g>
  );
}

/** Where the hoop's frame is clamped to the machine: a thick line along that side, or inside for an inner mount. */
export function MountSide({ x, y, w, h, side, px }: { x: number; y: number; w: number; h: number; side: string; px: number }) {
  const r = 0.12 * Math.min(w, h);
  const line = (x1: number, y1: number, x2: number, y2: number, key: string) => (
    <line key={key} className="ss-hoop-mount" x1={x1} y1={y1} x2={x2} y2={y2} stroke={MOUNT} strokeWidth={3 / px} strokeLinecap="round">
      <title>{translateDynamic(`editor.mount.${side}`)}</title>
    </line>
  );
  return (
    <>
      {side === 'inner' && line(x + r, y + r, x + r, y + h - r, 'inner')}
      {(side === 'left' || side === 'both') && line(x, y, x, y + h, 'left')}
      {(side === 'right' || side === 'both') && line(x + w, y, x + w, y + h, 'right')}
    </>
  );
}
