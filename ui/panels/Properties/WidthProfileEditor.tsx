import { type KeyboardEvent, type PointerEvent, useEffect, useRef, useState } from 'react';
import { InfoDot } from '../../controls/InfoDot';
import { translate } from '../../messages/i18n';
import type { WidthProfilePoint } from '../../model/stitch-params';
import { useShellContext } from '../../window/shell-context';
import { NARROW_SATIN_MM, SATIN_FIELDS } from './field-specs';
import {
  CURVE_SAMPLES,
  GRAPH,
  GRAPH_GRID_MM,
  MAX_PROFILE_POINTS,
  addPoint,
  graphX,
  graphY,
  keyEdit,
  movePoint,
  nearestPoint,
  positionAtX,
  positionBounds,
  removePoint,
  sameProfile,
  widthAtY,
} from './profile-editor';
import { SpecField } from './section-controls';
import './width-profile.css';

export interface WidthProfileEditorProps {
  readonly value: readonly WidthProfilePoint[];
  readonly commit: (points: WidthProfilePoint[]) => void;
  /** The smallest width of the other selected objects, for the narrow warning. */
  readonly otherWidthMm?: number;
  readonly maxPoints?: number;
}

interface Drag {
  readonly pointerId: number;
  readonly index: number;
  readonly stored: readonly WidthProfilePoint[];
}

const POINT_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Delete', 'Backspace']);

const POSITION_FIELD = { ...SATIN_FIELDS.width, key: 'position', label: 'satinProfile.position', min: 0, max: 100, step: 0.1, digits: 1, unit: '%' } as const;

/** The graph of a satin line's width along it, its points dragged, added and removed; one commit per release. */
export function WidthProfileEditor({ value, commit, otherWidthMm = Infinity, maxPoints = MAX_PROFILE_POINTS }: WidthProfileEditorProps) {
  const { core } = useShellContext();
  const svg = useRef<SVGSVGElement>(null);
  const drag = useRef<Drag | null>(null);
  const [edited, setEdited] = useState<WidthProfilePoint[] | null>(null);
  const [selected, setSelected] = useState(0);
  const points = edited ?? value;
  const index = Math.min(selected, points.length - 1);
  const point = points[index]!;
  const end = index === 0 || index === points.length - 1;

  const graphPoint = (event: PointerEvent) => {
    const box = svg.current!.getBoundingClientRect();
    return {
      position: positionAtX(((event.clientX - box.left) / box.width) * GRAPH.width),
      widthMm: widthAtY(((event.clientY - box.top) / box.height) * GRAPH.height),
    };
  };
  const write = (next: WidthProfilePoint[] | null) => {
    if (next && !sameProfile(next, value)) commit(next);
  };
  const cancel = () => {
    drag.current = null;
    setEdited(null);
  };
  // Escape ends a drag wherever the focus is, as the pointer may have left
  // the point; taken before the canvas sees it, which would drop the selection.
  useEffect(() => {
    if (!edited) return;
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || !drag.current) return;
      event.preventDefault();
      event.stopPropagation();
      cancel();
    };
    window.addEventListener('keydown', escape, true);
    return () => window.removeEventListener('keydown', escape, true);
  }, [edited !== null]);

  const press = (event: PointerEvent<SVGSVGElement>) => {
    if (event.button !== 0 || drag.current) return;
    const hit = (event.target as Element).getAttribute('data-index');
    let start: { points: WidthProfilePoint[]; index: number } | null;
    if (hit !== null) start = { points: [...points], index: Number(hit) };
    else {
      const at = graphPoint(event);
      start = addPoint(points, at.position, at.widthMm, maxPoints);
    }
    if (!start) return;
    svg.current!.setPointerCapture(event.pointerId);
    drag.current = { pointerId: event.pointerId, index: start.index, stored: value };
    setSelected(start.index);
    setEdited(start.points);
  };
  const move = (event: PointerEvent<SVGSVGElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId || !edited) return;
    const at = graphPoint(event);
    setEdited(movePoint(edited, current.index, at.position, at.widthMm));
  };
  const release = (event: PointerEvent<SVGSVGElement>) => {
    if (drag.current?.pointerId !== event.pointerId) return;
    drag.current = null;
    write(edited);
    setEdited(null);
  };
  const key = (event: KeyboardEvent, at: number) => {
    if (!POINT_KEYS.has(event.key)) return;
    // The canvas would otherwise nudge or delete the selected object as well.
    event.preventDefault();
    event.stopPropagation();
    if (drag.current) return;
    const next = keyEdit(points, at, event.key);
    if (!next) return;
    if (next.length < points.length) setSelected(Math.min(at, next.length - 1));
    write(next);
  };
  const smooth = () => {
    const next = core.smoothWidthProfile(points);
    write(next);
    setSelected(nearestPoint(next, point.position));
  };

  const samples = core.widthProfileSamples(points, CURVE_SAMPLES);
  const curve = samples.map((w, i) => `${graphX(i / (CURVE_SAMPLES - 1)).toFixed(2)},${graphY(w).toFixed(2)}`).join(' ');
  const area = `${graphX(0)},${graphY(0)} ${curve} ${graphX(1)},${graphY(0)}`;
  const bounds = positionBounds(points, index);
  const narrowest = Math.min(otherWidthMm, ...points.map((p) => p.widthMm));

  return (
    <div className="width-profile">
      <svg
        ref={svg}
        className="width-profile-graph"
        viewBox={`0 0 ${GRAPH.width} ${GRAPH.height}`}
        role="group"
        aria-label={translate('satinProfile.title')}
        onPointerDown={press}
        onPointerMove={move}
        onPointerUp={release}
        onPointerCancel={cancel}
        onLostPointerCapture={() => drag.current && cancel()}
      >
        <rect className="width-profile-unavailable" x={GRAPH.left} y={graphY(1)} width={GRAPH.right - GRAPH.left} height={graphY(0) - graphY(1)} />
        {GRAPH_GRID_MM.map((mm) => (
          <g key={mm} className="width-profile-grid">
            <line x1={GRAPH.left} x2={GRAPH.right} y1={graphY(mm)} y2={graphY(mm)} />
            <text x={GRAPH.left - 6} y={graphY(mm) + 3} textAnchor="end">
              {mm}
            </text>
          </g>
        ))}
        <text className="width-profile-label" x={GRAPH.left - 6} y={GRAPH.topY - 6} textAnchor="end">
          mm
        </text>
        {/* The last label ends at the graph's edge rather than running past it. */}
        {[0, 50, 100].map((pct) => (
          <text
            key={pct}
            className="width-profile-label"
            x={pct === 100 ? GRAPH.width - 2 : graphX(pct / 100)}
            y={GRAPH.zeroY + 18}
            textAnchor={pct === 100 ? 'end' : 'middle'}
          >
            {`${pct} %`}
          </text>
        ))}
        <polygon className="width-profile-area" points={area} />
        <polyline className="width-profile-curve" points={curve} />
        {points.map((p, i) => (
          <circle
            key={i}
            data-index={i}
            className={i === index ? 'width-profile-point is-selected' : 'width-profile-point'}
            cx={graphX(p.position)}
            cy={graphY(p.widthMm)}
            r={5}
            tabIndex={0}
            role="slider"
            aria-valuemin={1}
            aria-valuemax={8}
            aria-valuenow={p.widthMm}
            aria-label={translate('satinProfile.point', { position: Math.round(p.position * 100), width: p.widthMm })}
            onFocus={() => setSelected(i)}
            onKeyDown={(event) => key(event, i)}
          />
        ))}
      </svg>
      <SpecField
        spec={POSITION_FIELD}
        value={Math.round(point.position * 1000) / 10}
        min={end ? 0 : bounds.min * 100}
        max={end ? 100 : bounds.max * 100}
        disabled={end}
        onCommit={(pct) => write(movePoint(points, index, pct / 100, point.widthMm))}
      />
      <SpecField spec={SATIN_FIELDS.width} value={point.widthMm} onCommit={(mm) => write(movePoint(points, index, point.position, mm))} />
      <div className="props-button-row">
        <button type="button" className="btn" disabled={end} onClick={() => write(removePoint(points, index))}>
          {translate('satinProfile.remove')}
        </button>
        <button type="button" className="btn" disabled={points.length <= 2} onClick={smooth}>
          {translate('satinProfile.smooth')}
        </button>
        <InfoDot text={translate('satinProfile.smoothHint')} label={translate('satinProfile.smooth')} />
      </div>
      <p className="hint">{translate('satinProfile.hint')}</p>
      <NarrowWarning widthMm={narrowest} />
    </div>
  );
}

/** The warning for satin under 1.5 mm; it keeps its space while hidden, so the panel does not jump. */
export function NarrowWarning({ widthMm }: { widthMm: number }) {
  return (
    <p className="hint props-warning" style={{ visibility: widthMm < NARROW_SATIN_MM ? 'visible' : 'hidden' }}>
      {translate('satinProfile.narrowWarning')}
    </p>
  );
}
