import type { ReactNode } from 'react';
import { InfoDot } from './InfoDot';

export interface SwitchProps {
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  label?: string;
}

/** A check box drawn as an on/off switch; screen readers hear a switch. */
export function Switch({ checked, disabled = false, onChange, label }: SwitchProps) {
  return (
    <span className="switch-control">
      <input
        type="checkbox"
        role="switch"
        checked={checked}
        disabled={disabled}
        aria-label={label}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span className="switch-track" aria-hidden="true" />
    </span>
  );
}

export interface SwitchFieldProps {
  label: string;
  leading?: ReactNode;
  info?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  className?: string;
  title?: string;
}

/** A whole row that toggles: the label is the switch's label, so a tap anywhere on it counts. */
export function SwitchField({ label, leading, info, checked, disabled = false, onChange, className, title }: SwitchFieldProps) {
  const classes = ['field-row', 'checkbox-field'];
  if (disabled) classes.push('is-disabled');
  if (className) classes.push(className);
  return (
    <label className={classes.join(' ')} title={title}>
      <span className="field-label">
        {leading}
        <span className="field-label-text">{label}</span>
        {info && <InfoDot text={info} label={label} />}
      </span>
      <span className="field-ctl">
        <Switch checked={checked} disabled={disabled} onChange={onChange} />
      </span>
    </label>
  );
}
