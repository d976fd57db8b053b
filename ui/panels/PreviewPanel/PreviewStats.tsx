import { useMemo } from 'react';
import { formatInteger, translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import { colorAt, colorRows, statsRows } from './preview-stats';

export function PreviewStats({ plan }: { plan: StitchPlan }) {
  const rows = useMemo(() => statsRows(plan), [plan]);
  return (
    <section className="panel-section preview-stats">
      <h3 className="section-title">{translate('preview.stats.title')}</h3>
      <dl>
        {rows.map((row) => (
          <div key={row.term} className="preview-stat" title={row.hint}>
            <dt>{row.term}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

/** The plan's threads in sewing order; the one at the playback position stands out. */
export function PreviewColors({ plan, position }: { plan: StitchPlan; position: number }) {
  const rows = useMemo(() => colorRows(plan), [plan]);
  const current = Math.min(colorAt(plan, position), rows.length - 1);
  return (
    <section className="panel-section preview-colors">
      <h3 className="section-title">{translate('preview.colors.title')}</h3>
      <ol>
        {rows.map((row, k) => (
          <li key={k} className={`preview-color${k === current ? ' is-current' : ''}`} aria-current={k === current ? 'step' : undefined}>
            <span className="preview-color-n">{formatInteger(k + 1)}</span>
            <span className="preview-color-swatch" style={{ background: row.hex }} />
            <span className="preview-color-name">{row.name}</span>
            <span className="preview-color-len">{row.thread}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}
