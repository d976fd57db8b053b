import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { SwitchField } from '../../controls/Switch';
import { formatFieldNumber } from '../../controls/number-text';
import { translate } from '../../messages/i18n';
import type { Core } from '../../engine/core';
import type { DesignObject } from '../../model/project';
import type { FillParams, Gradient } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import type { ModeSectionProps } from './StitchModeSection';
import { GRADIENT_OVERLAP_MM } from './field-specs';
import { FractionSlider } from './section-controls';

const { min: OVERLAP_MIN, max: OVERLAP_MAX, unset: OVERLAP_UNSET } = GRADIENT_OVERLAP_MM;

/** The overlap slider's fraction as millimetres (to the micrometre, so the right end is 3.4 itself), and back. */
export const overlapMm = (fraction: number) => Math.round((OVERLAP_MIN + fraction * (OVERLAP_MAX - OVERLAP_MIN)) * 1000) / 1000;
export const overlapFraction = (mm: number) => (mm - OVERLAP_MIN) / (OVERLAP_MAX - OVERLAP_MIN);

/**
 * A gradient switched on: towards the first other palette colour, centred,
 * 60 % wide, its seed made from the object's id so that two objects never
 * share their boundary sequence by accident.
 */
export function startGradient(core: Pick<Core, 'gradientSeed'>, palette: readonly { id: string }[], object: Pick<DesignObject, 'id' | 'colorId'>): Gradient {
  const other = palette.find((p) => p.id !== object.colorId) ?? palette[0]!;
  return { colorId: other.id, position: 0.5, width: 0.6, seed: core.gradientSeed(object.id) };
}

/** The two-colour gradient of fill objects; the partner objects of a gradient show none. */
export function GradientControls({ objects, apply }: Pick<ModeSectionProps, 'objects' | 'apply'>) {
  const { editor, core } = useShellContext();
  const palette = useStore(editor, (s) => s.project.palette);
  const first = objects[0]!.params as FillParams;
  if (first.gradient?.part === 2) return null;
  const gradient = first.gradient;
  // Each change merges into the gradient the object has at that moment.
  const change = (patch: Partial<Gradient>) =>
    apply((o) => {
      const current = (o.params as FillParams).gradient;
      return current ? { gradient: dropUndefined({ ...current, ...patch }) } : {};
    });

  return (
    <div className="props-gradient">
      <SwitchField
        label={translate('param.gradient')}
        info={translate('param.gradientHint')}
        checked={gradient !== undefined}
        disabled={palette.length < 2}
        onChange={(on) => apply((o) => ({ gradient: on ? startGradient(core, palette, o) : undefined }))}
      />
      {gradient && (
        <>
          <FieldRow label={translate('param.gradientColor')}>
            <span className="props-swatches">
              {palette.map((entry) => (
                <button
                  key={entry.id}
                  type="button"
                  className={`swatch props-swatch${entry.id === gradient.colorId ? ' active' : ''}`}
                  style={{ background: entry.hex }}
                  title={entry.name}
                  aria-label={entry.name}
                  aria-pressed={entry.id === gradient.colorId}
                  onClick={() => change({ colorId: entry.id })}
                />
              ))}
            </span>
          </FieldRow>
          <FractionSlider label="param.gradientPosition" info="param.gradientPositionHint" snap value={gradient.position} onCommit={(position) => change({ position })} />
          <FractionSlider label="param.gradientWidth" info="param.gradientWidthHint" value={gradient.width} onCommit={(width) => change({ width })} />
          <FractionSlider
            label="param.gradientOverlap"
            info="param.gradientOverlapHint"
            value={overlapFraction(gradient.overlapMm ?? OVERLAP_UNSET)}
            display={(f) => `${formatFieldNumber(overlapMm(f), 1)} mm`}
            onCommit={(f) => change({ overlapMm: overlapMm(f) })}
          />
          <SwitchField
            label={translate('param.gradientReversed')}
            info={translate('param.gradientReversedHint')}
            checked={gradient.reversed === true}
            onChange={(on) => change({ reversed: on ? true : undefined })}
          />
        </>
      )}
    </div>
  );
}

function dropUndefined<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, v]) => v !== undefined)) as T;
}
