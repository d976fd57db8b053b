import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { type MessageKey, translate } from '../../messages/i18n';
import type { Point } from '../../model/path';
import type { FillParams } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import type { ModeSectionProps } from './StitchModeSection';

const DENSITIES = ['off', 'normal', 'strong'] as const;

/** A line's direction as the chip names it: 0 … 180 whole degrees, y pointing down on the canvas. */
export function lineAngle(start: Point, end: Point): number {
  const deg = (Math.atan2(-(end.y - start.y), end.x - start.x) * 180) / Math.PI;
  return Math.round(((deg % 180) + 180) % 180);
}

/** The lines drawn across a fill that its rows turn to follow. */
export function AngleLinesEditor({ objects, apply, drawable = true }: Pick<ModeSectionProps, 'objects' | 'apply'> & { drawable?: boolean }) {
  const { editor } = useShellContext();
  const tool = useStore(editor, (s) => s.activeTool);
  const open = useSectionOpen('fillangle-editor');
  const first = objects[0]!.params as FillParams;
  const lines = first.fillAngleLines ?? [];
  const single = objects.length === 1;
  const drawing = tool === 'fillAngle';
  const remove = (index: number) => {
    const rest = lines.filter((_, i) => i !== index);
    apply({ fillAngleLines: rest.length > 0 ? rest : undefined });
  };
  return (
    <div className="fillangle-editor">
      <SectionHeading id="fillangle-editor" info={translate('fillAngle.sectionHint')}>
        {translate('fillAngle.sectionTitle')}
      </SectionHeading>
      {open && (
        <>
          {drawable && (
            <button type="button" className="btn" aria-pressed={drawing} disabled={!single} onClick={() => editor.getState().setTool(drawing ? 'select' : 'fillAngle')}>
              {translate('fillAngle.addButton')}
            </button>
          )}
          {drawable && !single && <p className="hint">{translate('fillAngle.singleOnly')}</p>}
          {lines.length > 0 && (
            <span className="props-chips">
              {lines.map((line, i) => (
                <span key={i} className="props-chip">
                  {translate('fillAngle.lineLabel', { n: i + 1, deg: lineAngle(line.start, line.end) })}
                  <button type="button" className="props-chip-remove" title={translate('fillAngle.delete')} aria-label={translate('fillAngle.delete')} onClick={() => remove(i)}>
                    ×
                  </button>
                </span>
              ))}
            </span>
          )}
          {lines.length >= 2 && (
            <FieldRow label={translate('fillAngle.density')} info={translate('fillAngle.densityHint')}>
              <select
                aria-label={translate('fillAngle.density')}
                value={first.fanDensity ?? (first.pattern === 'satin' ? 'off' : 'normal')}
                onChange={(event) => apply({ fanDensity: event.target.value })}
              >
                {DENSITIES.map((d) => (
                  <option key={d} value={d}>
                    {translate(`fillAngle.density.${d}` as MessageKey)}
                  </option>
                ))}
              </select>
            </FieldRow>
          )}
        </>
      )}
    </div>
  );
}
