// The parameters of a parametric shape: one whole-number field per
// parameter of the shape table, bounded by the table's range (the
// trapezoid's angles by what its box allows), fractions shown in percent.
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { Icon } from '../../controls/icons';
import { NumberField } from '../../controls/NumberField';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import type { Core } from '../../engine/core';
import type { ShapeParamRow, ShapeSpec } from '../../engine/operations/files';
import type { MessageKey } from '../../messages/message-keys';
import { translate } from '../../messages/i18n';
import { useShellContext } from '../../window/shell-context';

/** A parameter's field: what it shows, its bounds and unit; fractions are percent. */
export interface ShapeField {
  readonly key: string;
  readonly label: MessageKey;
  readonly info?: MessageKey;
  readonly min: number;
  readonly max: number;
  readonly unit?: string;
  readonly value: number;
  /** The stored parameter for a typed value. */
  stored(typed: number): number;
}

const INFO: Readonly<Record<string, MessageKey>> = { phase: 'shape.phaseHint', leftAngle: 'shape.trapezoidHint', rightAngle: 'shape.trapezoidHint' };

// 0.07 × 100 is 7.000000000000001 in binary floating point.
const tidy = (v: number) => Math.round(v * 1e9) / 1e9;
const clamp = (v: number, min: number, max: number) => Math.min(max, Math.max(min, v));

/** The fields of a shape's parameters in table order, showing the stored values (or defaults) within their bounds, as whole numbers. */
export function shapeFields(core: Pick<Core, 'shapeParams'>, spec: Pick<ShapeSpec, 'shape' | 'box' | 'params'>): ShapeField[] {
  return core.shapeParams(spec.shape, spec.box).map((row: ShapeParamRow) => {
    const percent = row.unit === 'fraction';
    const scale = percent ? 100 : 1;
    const stored = spec.params[row.key];
    const raw = typeof stored === 'number' && Number.isFinite(stored) ? stored : row.default;
    const field = {
      key: row.key,
      label: row.label as MessageKey,
      min: tidy(row.min * scale),
      max: tidy(row.max * scale),
      value: Math.round(clamp(raw, row.min, row.max) * scale),
      stored: (typed: number) => (percent ? typed / 100 : typed),
    };
    const unit = percent ? '%' : row.unit === 'degrees' ? '°' : undefined;
    const info = INFO[row.key];
    return { ...field, ...(unit ? { unit } : {}), ...(info ? { info } : {}) };
  });
}

export interface ShapeSectionProps {
  readonly spec: Pick<ShapeSpec, 'shape' | 'box' | 'params'>;
  /** Writes the shape's new parameters. */
  readonly write: (params: Readonly<Record<string, number>>) => void;
  /** The canvas grips can be locked from here; not for the parts of a pattern. */
  readonly gripLock: boolean;
}

export function ShapeSection({ spec, write, gripLock }: ShapeSectionProps) {
  const { core, view } = useShellContext();
  const locked = useStore(view, (s) => s.shapeGripsLocked);
  const open = useSectionOpen('props-shape');
  const fields = shapeFields(core, spec);
  if (fields.length === 0) return null;
  const gripped = new Set(gripLock ? core.shapeHandles(spec.shape, spec.box, spec.params).map((g) => g.key) : []);
  const lockAt = fields.find((f) => gripped.has(f.key))?.key;
  return (
    <section className="panel-section props-shape">
      <SectionHeading id="props-shape">{translate(`shape.${spec.shape}` as MessageKey)}</SectionHeading>
      {open &&
        fields.map((field) => (
          <FieldRow key={field.key} label={translate(field.label)} info={field.info ? translate(field.info) : undefined}>
            <span className="props-shape-field">
              <NumberField
                min={field.min}
                max={field.max}
                step={1}
                digits={0}
                label={translate(field.label)}
                value={field.value}
                {...(field.unit ? { unit: field.unit } : {})}
                onCommit={(typed) => {
                  if (typed !== field.value) write({ ...spec.params, [field.key]: field.stored(typed) });
                }}
              />
              {field.key === lockAt && (
                <button
                  type="button"
                  className="tool-btn props-grip-lock"
                  aria-label={translate('shape.lockGrips')}
                  aria-pressed={locked}
                  title={translate(locked ? 'shape.showGrips' : 'shape.hideGrips')}
                  onClick={() => view.getState().setShapeGripsLocked(!locked)}
                >
                  <Icon name={locked ? 'lockClosed' : 'lockOpen'} />
                </button>
              )}
            </span>
          </FieldRow>
        ))}
    </section>
  );
}
