import { useId, useRef, useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { Icon } from '../../controls/icons';
import { NumberField } from '../../controls/NumberField';
import { translate } from '../../messages/i18n';

export interface ApplyFieldProps {
  label: string;
  /** What the field shows until something is typed. */
  shown: number;
  min: number;
  max: number;
  step: number;
  digits: number;
  unit?: string;
  disabled?: boolean;
  /** Whether a typed value waits to be applied. */
  pending: (typed: number | null) => boolean;
  /** Applies the typed value (or the shown one); the field then shows `shown` again. */
  onApply: (value: number) => void;
}

/** A number that takes effect only with its apply button, so a half-typed value never scales the design. */
export function ApplyField({ label, shown, min, max, step, digits, unit, disabled = false, pending, onApply }: ApplyFieldProps) {
  const [typed, setTyped] = useState<number | null>(null);
  // The button's click can arrive before the field's own commit has drawn.
  const latest = useRef<number | null>(null);
  const descriptionId = useId();
  const take = (value: number | null) => {
    latest.current = value;
    setTyped(value);
  };
  const waiting = !disabled && pending(typed);
  const title = `${translate('props.apply')}: ${label}`;
  return (
    <FieldRow label={label}>
      <NumberField
        value={typed ?? shown}
        min={min}
        max={max}
        step={step}
        digits={digits}
        unit={unit}
        label={label}
        disabled={disabled}
        adjustable={false}
        onDraftChange={(value) => value !== null && take(value)}
        onCommit={take}
      />
      <button
        type="button"
        className={`properties-apply${waiting ? ' properties-apply-pending' : ''}`}
        title={title}
        aria-label={title}
        aria-describedby={waiting ? descriptionId : undefined}
        disabled={disabled}
        onClick={() => {
          const value = latest.current ?? shown;
          take(null);
          onApply(value);
        }}
      >
        <Icon name="check" />
      </button>
      {waiting && (
        <span id={descriptionId} hidden>
          {translate('props.applyPending')}
        </span>
      )}
    </FieldRow>
  );
}
