// Colours and sizes of the stitch preview, and the heat colour scale.

export const PREVIEW_COLORS = {
  backgroundDark: '#1b1f27',
  backgroundLight: '#e1e3e8',
  hoop: '#b6ad9d',
  jump: 'rgba(110, 115, 125, 0.55)',
  pointDark: '#ffffff',
  pointLight: '#111111',
  reference: '#8c3cc8',
  needle: '#d43c3c',
  noThread: '#444444',
  scissors: '#c0392b',
  focusDark: '#1f2430',
} as const;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export const stitchWidth = (scale: number) => clamp(scale * 0.35, 0.7, 2.5);
export const pointRadius = (scale: number) => clamp(scale * 0.22, 0.7, 2.4);
export const referenceWidth = (scale: number) => clamp(scale * 0.3, 0.6, 2);

/** Light colours get a black marker label, dark ones white. */
export function isLightColor(hex: string): boolean {
  const m = /^#([0-9a-f]{6})$/i.exec(hex);
  if (!m) return false;
  const n = parseInt(m[1]!, 16);
  return (0.299 * ((n >> 16) & 255) + 0.587 * ((n >> 8) & 255) + 0.114 * (n & 255)) / 255 > 0.6;
}

/** Normal fill density: millimetres of thread per square millimetre. */
export const NORMAL_DENSITY = 4.2;

const HEAT_STOPS: readonly (readonly [number, number, number, number])[] = [
  // multiple of the normal density, hue, lightness %, alpha
  [1, 120, 48, 0.32],
  [2, 55, 48, 0.45],
  [4, 28, 48, 0.58],
  [6, 0, 48, 0.7],
  [8, 0, 28, 0.82],
];

/** The heat colour of a density: green up to the normal density, then through yellow and orange to dark red. */
export function heatColor(density: number): string {
  const n = NORMAL_DENSITY;
  if (!(density > n)) {
    const a = 0.18 + 0.14 * Math.min(1, Math.max(0, density) / n);
    return `hsla(120, 90%, 48%, ${a.toFixed(2)})`;
  }
  const d = Math.min(density, 8 * n) / n;
  let k = 0;
  while (k < HEAT_STOPS.length - 2 && d > HEAT_STOPS[k + 1]![0]) k += 1;
  const [d0, h0, l0, a0] = HEAT_STOPS[k]!;
  const [d1, h1, l1, a1] = HEAT_STOPS[k + 1]!;
  const t = (d - d0) / (d1 - d0);
  const mix = (a: number, b: number) => a + (b - a) * t;
  return `hsla(${Math.round(mix(h0, h1))}, 90%, ${Math.round(mix(l0, l1))}%, ${mix(a0, a1).toFixed(2)})`;
}
