import { useMemo } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { type MessageKey, translate } from '../../messages/i18n';
import type { QuiltParams } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import type { ModeSectionProps } from './StitchModeSection';
import { QUILT_FIELDS } from './field-specs';
import { SpecField } from './section-controls';

export const QUILT_PATTERNS: readonly QuiltParams['pattern'][] = [
  'lines', 'diamonds', 'waves', 'honeycomb', 'zigzag', 'circles', 'windmills', 'circles3', 'stars', 'stars2', 'stars3', 'triangles1', 'triangles2',
];
export const QUILT_STYLES: readonly QuiltParams['style'][] = ['plain', 'bean', 'double'];

/** The preview draws one pattern cell at this size over this half-width, in a 24-unit box. */
const PREVIEW_SIZE_MM = 10;
const PREVIEW_HALF = 12;

/** Path text of the pattern's lines over the preview box; diamonds stand on a corner, as they are sewn. */
export function previewPathText(runs: readonly Float64Array[], pattern: string): string {
  const turn = pattern === 'diamonds' ? Math.SQRT1_2 : 1;
  const sin = pattern === 'diamonds' ? Math.SQRT1_2 : 0;
  const point = (x: number, y: number) => `${(x * turn - y * sin + PREVIEW_HALF).toFixed(2)} ${(x * sin + y * turn + PREVIEW_HALF).toFixed(2)}`;
  return runs
    .filter((run) => run.length >= 4)
    .map((run) => {
      const parts: string[] = [];
      for (let i = 0; i + 1 < run.length; i += 2) parts.push(point(run[i]!, run[i + 1]!));
      return `M${parts.join('L')}`;
    })
    .join('');
}

function QuiltPreview({ pattern }: { pattern: string }) {
  const { core } = useShellContext();
  const d = useMemo(() => {
    const reach = PREVIEW_HALF * Math.SQRT2;
    try {
      return previewPathText(core.quiltPattern(pattern, PREVIEW_SIZE_MM, { minX: -reach, minY: -reach, maxX: reach, maxY: reach }), pattern);
    } catch {
      return '';
    }
  }, [core, pattern]);
  return (
    <svg className="quilt-preview" viewBox={`0 0 ${PREVIEW_HALF * 2} ${PREVIEW_HALF * 2}`} aria-hidden="true">
      <path d={d} fill="none" stroke="currentColor" strokeWidth={0.13} />
    </svg>
  );
}

/** Pattern, size, angle, stitch length and style of quilt objects. */
export function QuiltSection({ objects, apply }: ModeSectionProps) {
  const first = objects[0]!.params as QuiltParams;
  return (
    <>
      <FieldRow label={translate('quilt.pattern')}>
        <select aria-label={translate('quilt.pattern')} value={first.pattern} onChange={(event) => apply({ pattern: event.target.value })}>
          {QUILT_PATTERNS.map((p) => (
            <option key={p} value={p}>
              {translate(`quilt.pattern.${p}` as MessageKey)}
            </option>
          ))}
        </select>
      </FieldRow>
      <QuiltPreview pattern={first.pattern} />
      <SpecField spec={QUILT_FIELDS.size} value={first.sizeMm} onCommit={(mm) => apply({ sizeMm: mm })} />
      <SpecField spec={QUILT_FIELDS.angle} value={first.angleDeg} onCommit={(deg) => apply({ angleDeg: deg })} />
      <SpecField spec={QUILT_FIELDS.stitchLength} value={first.stitchLenMm} onCommit={(mm) => apply({ stitchLenMm: mm })} />
      <FieldRow label={translate('quilt.style')}>
        <select aria-label={translate('quilt.style')} value={first.style} onChange={(event) => apply({ style: event.target.value })}>
          {QUILT_STYLES.map((s) => (
            <option key={s} value={s}>
              {translate(`quilt.style.${s}` as MessageKey)}
            </option>
          ))}
        </select>
      </FieldRow>
      <p className="hint">{translate('quilt.hint')}</p>
    </>
  );
}
