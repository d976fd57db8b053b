import { type ReactNode, useLayoutEffect, useRef, useState } from 'react';
import { InfoDot } from './InfoDot';

export interface FieldRowProps {
  label: ReactNode;
  info?: string;
  /** A small control beside the label, such as a reset link. */
  labelAction?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A label and its control on one line; a label cut off by a narrow panel shows itself as a title. */
export function FieldRow({ label, info, labelAction, className, children }: FieldRowProps) {
  const labelRef = useRef<HTMLSpanElement>(null);
  const [cutOff, setCutOff] = useState(false);

  useLayoutEffect(() => {
    const element = labelRef.current;
    if (!element) return;
    const measure = () => setCutOff(element.scrollWidth - element.clientWidth > 0.5);
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [label]);

  const labelText = typeof label === 'string' ? label : undefined;
  return (
    <div className={className ? `field-row ${className}` : 'field-row'}>
      <span className="field-label">
        <span ref={labelRef} className="field-label-text" title={cutOff ? labelText : undefined}>
          {label}
        </span>
        {info && <InfoDot text={info} label={labelText} />}
        {labelAction && <span className="field-label-action">{labelAction}</span>}
      </span>
      <span className="field-ctl">{children}</span>
    </div>
  );
}
