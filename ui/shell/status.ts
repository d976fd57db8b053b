// The figures of the status bar: sizes of the selection and of the design,
// the stitch count, the object count and the oversize warning.
import type { Bounds } from '../editor/edits/edit';
import { formatInteger, formatNumber, translate } from '../messages/i18n';
import type { Hoop } from '../model/project';

/** How far a design may reach past the hoop before the bar warns, in mm. */
export const HOOP_TOLERANCE_MM = 0.01;

/** "12.3 × 4.0 mm", or "—" without bounds. */
export function sizeText(box: Bounds | null): string {
  if (!box) return '—';
  return `${formatNumber(box.maxX - box.minX, 1)} × ${formatNumber(box.maxY - box.minY, 1)} ${translate('common.mm')}`;
}

export function objectCountText(count: number): string {
  return count === 1 ? translate('status.oneObject') : translate('status.objects', { n: formatInteger(count) });
}

/** True when the bounds reach past the hoop, centred on the origin, on any side. */
export function exceedsHoop(box: Bounds | null, hoop: Pick<Hoop, 'widthMm' | 'heightMm'>): boolean {
  if (!box) return false;
  const halfW = hoop.widthMm / 2 + HOOP_TOLERANCE_MM;
  const halfH = hoop.heightMm / 2 + HOOP_TOLERANCE_MM;
  return box.minX < -halfW || box.maxX > halfW || box.minY < -halfH || box.maxY > halfH;
}

/**
 * The stitches of the counted objects: the sum of their counts, "…" while a
 * count is missing, "—" when counting failed.
 */
export function stitchCountText(counts: readonly number[] | undefined, failed: boolean): string {
  if (failed) return '—';
  if (!counts) return '…';
  return formatInteger(counts.reduce((sum, n) => sum + n, 0));
}
