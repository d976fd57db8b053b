import { type PointerEvent, useEffect, useRef, useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { type MessageKey, translate } from '../../messages/i18n';
import { DENSE_SPACING_MM, type FieldSpec } from './field-specs';

export interface SpecFieldProps {
  readonly spec: FieldSpec;
  readonly value: number;
  readonly onCommit: (value: number) => void;
  readonly info?: string;
  readonly warning?: string;
  readonly disabled?: boolean;
  /** Over the spec's own bounds, where they depend on a setting or another value. */
  readonly min?: number;
  readonly max?: number;
  readonly label?: MessageKey;
}

/** A field row holding the number field a spec describes. */
export function SpecField({ spec, value, onCommit, info, warning, disabled, min, max, label }: SpecFieldProps) {
  const text = translate(label ?? spec.label);
  return (
    <FieldRow label={text} info={info}>
      <NumberField
        min={min ?? spec.min}
        max={max ?? spec.max}
        step={spec.step}
        digits={spec.digits}
        unit={spec.unit}
        label={text}
        value={value}
        warning={warning}
        disabled={disabled}
        onCommit={onCommit}
      />
    </FieldRow>
  );
}

/** A spacing field whose information turns into a warning below the dense threshold. */
export function DenseSpacingField({ info = 'param.denseSpacingInfo', ...props }: Omit<SpecFieldProps, 'info' | 'warning'> & { info?: MessageKey }) {
  const text = translate(info);
  const dense = props.value < DENSE_SPACING_MM;
  return (
    <div className={dense ? 'props-dense is-dense' : 'props-dense'}>
      <SpecField {...props} info={text} warning={dense ? text : undefined} />
      {dense && <p className="hint props-warning">{text}</p>}
    </div>
  );
}

const DIAL = { size: 64, centre: 32, radius: 24, ring: 28 } as const;
const TICKS = [0, 45, 90, 135, 180, 225, 270, 315];

/** The angle of a pointer position seen from the dial's centre, 0 … 180 whole degrees; null at the centre itself. */
export function dialAngle(dx: number, dy: number): number | null {
  if (dx === 0 && dy === 0) return null;
  const deg = (Math.atan2(-dy, dx) * 180) / Math.PI;
  return Math.round((((deg % 180) + 180) % 180));
}

/** A round slider of a direction: live values while dragged, the value written on release. */
export function AngleDial({ value, onLive, onCommit }: { value: number; onLive: (deg: number | null) => void; onCommit: (deg: number) => void }) {
  const svg = useRef<SVGSVGElement>(null);
  const dragging = useRef<number | null>(null);
  const [live, setLive] = useState<number | null>(null);
  const shown = live ?? value;

  const angleAt = (event: PointerEvent) => {
    const box = svg.current!.getBoundingClientRect();
    const scale = box.width / DIAL.size;
    return dialAngle((event.clientX - box.left) / scale - DIAL.centre, (event.clientY - box.top) / scale - DIAL.centre);
  };
  const move = (event: PointerEvent) => {
    if (dragging.current === null) return;
    const deg = angleAt(event);
    if (deg === null) return;
    dragging.current = deg;
    setLive(deg);
    onLive(deg);
  };
  const end = (commit: boolean) => {
    const deg = dragging.current;
    dragging.current = null;
    setLive(null);
    onLive(null);
    if (commit && deg !== null && deg !== value) onCommit(deg);
  };

  const rad = (shown * Math.PI) / 180;
  const x = Math.cos(rad) * DIAL.radius;
  const y = -Math.sin(rad) * DIAL.radius;
  return (
    <svg
      ref={svg}
      className="angle-dial"
      width={DIAL.size}
      height={DIAL.size}
      viewBox={`0 0 ${DIAL.size} ${DIAL.size}`}
      role="slider"
      aria-label={translate('dial.aria')}
      aria-valuemin={0}
      aria-valuemax={180}
      aria-valuenow={Math.round(shown)}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.currentTarget.setPointerCapture(event.pointerId);
        dragging.current = value;
        move(event);
      }}
      onPointerMove={move}
      onPointerUp={() => end(true)}
      onPointerCancel={() => end(false)}
      onLostPointerCapture={() => dragging.current !== null && end(true)}
    >
      <circle className="angle-dial-bg" cx={DIAL.centre} cy={DIAL.centre} r={DIAL.ring} />
      <circle className="angle-dial-ring" cx={DIAL.centre} cy={DIAL.centre} r={DIAL.ring} />
      {TICKS.map((t) => {
        const a = (t * Math.PI) / 180;
        return (
          <line
            key={t}
            className="angle-dial-tick"
            x1={DIAL.centre + Math.cos(a) * 25}
            y1={DIAL.centre - Math.sin(a) * 25}
            x2={DIAL.centre + Math.cos(a) * 30}
            y2={DIAL.centre - Math.sin(a) * 30}
          />
        );
      })}
      <line className="angle-dial-line" x1={DIAL.centre - x} y1={DIAL.centre - y} x2={DIAL.centre + x} y2={DIAL.centre + y} />
      <circle className="angle-dial-knob" cx={DIAL.centre + x} cy={DIAL.centre + y} r={3.2} />
    </svg>
  );
}

/** A fraction within this distance of one half snaps onto it. */
const HALF_SNAP = 0.035;
/** Movement settles this long before the slider writes. */
const SETTLE_MS = 300;

export function snapFraction(value: number, snap: boolean): number {
  return snap && Math.abs(value - 0.5) <= HALF_SNAP ? 0.5 : value;
}

export interface FractionSliderProps {
  readonly label: MessageKey;
  readonly info?: MessageKey;
  readonly value: number;
  readonly snap?: boolean;
  /** The text shown for a value; percent without it. */
  readonly display?: (fraction: number) => string;
  readonly onCommit: (fraction: number) => void;
}

/** A slider of a fraction 0 … 1 that writes once the movement settles or ends. */
export function FractionSlider({ label, info, value, snap = false, display, onCommit }: FractionSliderProps) {
  const [draft, setDraft] = useState<number | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pending = useRef<number | null>(null);
  const latest = useRef({ value, onCommit });
  latest.current = { value, onCommit };

  const flush = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    const next = pending.current;
    pending.current = null;
    setDraft(null);
    if (next !== null && next !== latest.current.value) latest.current.onCommit(next);
  };
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  const shown = draft ?? value;
  const text = translate(label);
  return (
    <FieldRow label={text} info={info ? translate(info) : undefined}>
      <span className="fraction-slider">
        <input
          type="range"
          min={0}
          max={100}
          step={1}
          aria-label={text}
          value={Math.round(shown * 100)}
          onChange={(event) => {
            const next = snapFraction(Number(event.target.value) / 100, snap);
            pending.current = next;
            setDraft(next);
            if (timer.current !== null) clearTimeout(timer.current);
            timer.current = setTimeout(flush, SETTLE_MS);
          }}
          onPointerUp={flush}
          onPointerCancel={flush}
          onKeyUp={flush}
          onBlur={flush}
        />
        <span className="fraction-slider-value">{display ? display(shown) : `${Math.round(shown * 100)} %`}</span>
      </span>
    </FieldRow>
  );
}
