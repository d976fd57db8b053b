// The ping that points at a check finding: a pulsing ring, a dot and a
// cross at a design point, the same size on screen at every zoom. The
// density heat store clears it after its time.
import { useStore } from 'zustand';
import type { StoreApi } from 'zustand/vanilla';
import type { DensityHeatState } from '../preview/density-heat-store';

export function ProblemPing({ heat, px }: { heat: StoreApi<DensityHeatState>; px: number }) {
  const flash = useStore(heat, (s) => s.flash);
  if (!flash) return null;
  const k = 1 / Math.max(px, 0.01);
  return (
    <g className="ss-problem-ping" transform={`translate(${flash.x} ${flash.y})`} pointerEvents="none">
      {/* keyed by the flash, so a new ping restarts the pulse */}
      <circle key={flash.id} className="ss-problem-ping-pulse" r={18 * k} fill="none" stroke="var(--danger)" strokeWidth={2.2 * k} />
      <path d={`M ${-12 * k} 0 H ${12 * k} M 0 ${-12 * k} V ${12 * k}`} stroke="var(--danger)" strokeWidth={1.8 * k} />
      <circle r={2.5 * k} fill="#fff" />
      <circle r={1.6 * k} fill="var(--danger)" />
    </g>
  );
}
