// The small building blocks every settings tab shares: a titled section, a
// labelled choice, a number field bound to one spec and the reset button.
import type { ReactNode } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { type MessageKey, translate } from '../../messages/i18n';
import type { ResetGroup } from '../../model/settings/settings-store';
import type { FieldSpec } from '../Properties/field-specs';
import { SpecField } from '../Properties/section-controls';

export function Section({ heading, hint, children }: { heading?: string; hint?: string; children: ReactNode }) {
  return (
    <section className="panel-section settings-section">
      {heading !== undefined && <h3 className="section-title">{heading}</h3>}
      {hint !== undefined && <p className="hint">{hint}</p>}
      {children}
    </section>
  );
}

export interface ChoiceProps<T extends string> {
  label: MessageKey;
  info?: string;
  value: T;
  options: readonly (readonly [T, MessageKey])[];
  onChange: (value: T) => void;
}

/** A select of a few named values; a stored value it does not know shows as the first. */
export function Choice<T extends string>({ label, info, value, options, onChange }: ChoiceProps<T>) {
  const text = translate(label);
  return (
    <FieldRow label={text} info={info}>
      <select aria-label={text} value={value} onChange={(event) => onChange(event.target.value as T)}>
        {options.map(([option, optionLabel]) => (
          <option key={option} value={option}>
            {translate(optionLabel)}
          </option>
        ))}
      </select>
    </FieldRow>
  );
}

/** Options whose labels are a key prefix followed by the value. */
export const labelled = <T extends string>(values: readonly T[], prefix: string): (readonly [T, MessageKey])[] =>
  values.map((value) => [value, `${prefix}${value}` as MessageKey] as const);

/** A number field of a spec, reading a number (a non-number shows the spec's minimum). */
export function SettingField({ spec, value, onCommit, info, warning }: { spec: FieldSpec; value: unknown; onCommit: (value: number) => void; info?: string; warning?: string }) {
  const shown = typeof value === 'number' && Number.isFinite(value) ? value : spec.min;
  return <SpecField spec={spec} value={shown} info={info} warning={warning} onCommit={onCommit} />;
}

/** The danger text button that asks to reset one group. */
export function ResetButton({ label = 'settings.resetCard', group, onAsk }: { label?: MessageKey; group: ResetGroup; onAsk: (group: ResetGroup) => void }) {
  return (
    <div className="settings-reset">
      <button type="button" className="btn btn-text-danger" onClick={() => onAsk(group)}>
        {translate(label)}
      </button>
    </div>
  );
}
