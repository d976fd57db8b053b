// The dial of the stitch direction a machine sews poorly: two hands on a
// half clock, dragged by pointer; each change is stored at once.
import { type PointerEvent, useRef } from 'react';
import { translate } from '../../messages/i18n';
import type { BadAngle } from '../../model/settings/settings-store';
import { DIAL, DIAL_TICKS, type Hand, dialPoint, nearerHand, pointerAngle, sectorPath } from './bad-angle';

export interface BadAngleDialProps {
  value: BadAngle;
  onChange: (value: BadAngle) => void;
}

function angleOf(event: PointerEvent<SVGSVGElement>): number {
  const box = event.currentTarget.getBoundingClientRect();
  const right = event.clientX - (box.left + box.width / 2);
  const up = box.top + box.height / 2 - event.clientY;
  return pointerAngle(right, up);
}

export function BadAngleDial({ value, onChange }: BadAngleDialProps) {
  const grabbed = useRef<Hand | null>(null);
  const disabled = !value.enabled;
  const c = DIAL.size / 2;
  const move = (event: PointerEvent<SVGSVGElement>) => {
    const hand = grabbed.current;
    if (!hand) return;
    const angle = angleOf(event);
    if (angle !== value[hand]) onChange({ ...value, [hand]: angle });
  };
  const down = (event: PointerEvent<SVGSVGElement>) => {
    if (disabled) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    grabbed.current = nearerHand(value, angleOf(event));
    move(event);
  };
  const release = () => {
    grabbed.current = null;
  };
  return (
    <svg
      className={disabled ? 'bad-dial is-disabled' : 'bad-dial'}
      width={DIAL.size}
      height={DIAL.size}
      viewBox={`0 0 ${DIAL.size} ${DIAL.size}`}
      role="img"
      aria-label={translate('settings.badAngleDialAria')}
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={release}
      onPointerCancel={release}
      onLostPointerCapture={release}
    >
      <circle className="bad-dial-face" cx={c} cy={c} r={DIAL.radius} />
      {[0, 180].map((turn) => (
        <path key={turn} className="bad-dial-zone" d={sectorPath(value.fromDeg, value.toDeg, turn)} />
      ))}
      {DIAL_TICKS.map(([deg, label]) => {
        const inner = dialPoint(deg, DIAL.tickInner);
        const outer = dialPoint(deg, DIAL.radius);
        const at = dialPoint(deg, DIAL.labelRadius);
        return (
          <g key={deg} className="bad-dial-tick">
            <line x1={inner.x} y1={inner.y} x2={outer.x} y2={outer.y} />
            <text x={at.x} y={at.y} textAnchor="middle" dominantBaseline="central">
              {label}
            </text>
          </g>
        );
      })}
      {(['fromDeg', 'toDeg'] as const).map((hand) => {
        const end = dialPoint(value[hand], DIAL.radius);
        const back = dialPoint(value[hand] + 180, DIAL.radius);
        return (
          <g key={hand} className={`bad-dial-hand bad-dial-${hand === 'fromDeg' ? 'from' : 'to'}`}>
            <line x1={back.x} y1={back.y} x2={end.x} y2={end.y} />
            <circle cx={end.x} cy={end.y} r={DIAL.knob} />
          </g>
        );
      })}
    </svg>
  );
}
