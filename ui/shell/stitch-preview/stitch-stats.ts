// The statistics of a stitch file's plan as its preview lists them, in the
// interface language. The figures themselves come from core (the plan's
// stats) and the preview's density and thread helpers; this only groups the
// threads of one colour and words the rows.
import { formatFixed, formatInteger, formatNumber, translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import { densityEstimate, threadPerColor } from '../../preview/playback';

export interface StitchStatRow {
  readonly term: string;
  readonly value: string;
  readonly hint?: string;
}

export interface ColorThread {
  readonly key: string;
  readonly hex: string;
  readonly name: string;
  /** Metres, worded. */
  readonly thread: string;
  readonly mm: number;
}

const oneDecimal = (n: number) => formatNumber(Math.round(n * 10) / 10);

/** Null for a plan without stitches: an all-hidden tab shows no statistics. */
export function stitchStatRows(plan: StitchPlan): StitchStatRow[] | null {
  const s = plan.stats;
  if (s.stitchCount === 0) return null;
  const density = densityEstimate(plan);
  return [
    { term: translate('preview.stats.stitches'), value: formatInteger(s.stitchCount) },
    { term: translate('preview.stats.colorChanges'), value: formatInteger(s.colorChanges) },
    { term: translate('preview.stats.size'), value: translate('preview.stats.sizeValue', { w: oneDecimal(s.maxX - s.minX), h: oneDecimal(s.maxY - s.minY) }) },
    density
      ? {
          term: translate('preview.stats.density'),
          value: translate('preview.densityValue', { q: translate(`preview.density.${density.band}`), sp: formatFixed(density.spacingMm, 2) }),
          hint: translate('preview.densityHint', { lpm: formatFixed(density.linesPerMm, 1) }),
        }
      : { term: translate('preview.stats.density'), value: '–' },
  ];
}

/**
 * Thread per colour: blocks sewn in the same colour (the same palette
 * identity) are summed and listed once, where that colour first appears.
 */
export function threadByColor(plan: StitchPlan): ColorThread[] {
  const perEntry = threadPerColor(plan);
  const rows = new Map<string, { hex: string; name: string; mm: number }>();
  plan.threadOrder.forEach((entry, k) => {
    const key = entry.id || entry.hex;
    const row = rows.get(key) ?? { hex: entry.hex, name: entry.name || entry.hex, mm: 0 };
    row.mm += perEntry[k] ?? 0;
    rows.set(key, row);
  });
  return [...rows].map(([key, row]) => ({ key, ...row, thread: translate('preview.stats.threadValue', { m: formatFixed(row.mm / 1000, 2) }) }));
}
