// The statistics and colour rows of a plan as the preview shows them, in
// the interface language: shared by the preview panel and the harness page.
import { formatNumber, translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import { densityEstimate, threadPerColor } from '../../preview/playback';

export interface StatRow {
  readonly term: string;
  readonly value: string;
  readonly hint?: string;
}

const oneDecimal = (n: number) => formatNumber(Math.round(n * 10) / 10);
const metres = (mm: number) => translate('preview.stats.threadValue', { m: formatNumber(Math.round(mm / 100) / 10) });

export function statsRows(plan: StitchPlan): StatRow[] {
  const s = plan.stats;
  const density = densityEstimate(plan);
  return [
    { term: translate('preview.stats.stitches'), value: formatNumber(s.stitchCount) },
    { term: translate('preview.stats.colorChanges'), value: formatNumber(s.colorChanges) },
    { term: translate('preview.stats.stops'), value: formatNumber(s.stops) },
    { term: translate('preview.stats.trims'), value: formatNumber(s.trimCount) },
    { term: translate('preview.stats.size'), value: translate('preview.stats.sizeValue', { w: oneDecimal(s.maxX - s.minX), h: oneDecimal(s.maxY - s.minY) }) },
    { term: translate('preview.stats.thread'), value: metres(s.threadMm) },
    { term: translate('preview.stats.time'), value: translate('preview.stats.timeValue', { min: formatNumber(Math.ceil(s.estMinutes)) }) },
    density
      ? {
          term: translate('preview.stats.density'),
          value: translate('preview.densityValue', { q: translate(`preview.density.${density.band}`), sp: formatNumber(Math.round(density.spacingMm * 100) / 100) }),
          hint: translate('preview.densityHint', { lpm: formatNumber(Math.round(density.linesPerMm * 100) / 100) }),
        }
      : { term: translate('preview.stats.density'), value: '–' },
  ];
}

export interface ColorRow {
  readonly name: string;
  readonly hex: string;
  readonly thread: string;
}

/** One row per thread of the plan with the length sewn in it. */
export function colorRows(plan: StitchPlan): ColorRow[] {
  const perColor = threadPerColor(plan);
  return plan.threadOrder.map((thread, k) => ({ name: thread.name, hex: thread.hex, thread: metres(perColor[k] ?? 0) }));
}

/** The colour block sewn at a playback position: the colour changes before it. */
export function colorAt(plan: StitchPlan, position: number): number {
  let changes = 0;
  const end = Math.min(position, plan.stitches.length);
  for (let i = 0; i < end; i += 1) if (plan.stitches[i]!.cmd === 'colorChange') changes += 1;
  return changes;
}
