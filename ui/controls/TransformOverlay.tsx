import { useMemo, useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import {
  type Affine,
  type Corner,
  type Modifiers,
  type Point,
  type TransformKind,
  type TransformStart,
  applyAffine,
  beginTransform,
  boundsOf,
  corners,
  transformAt,
} from './transform-gesture';

export interface OverlayView {
  toScreen(p: Point): Point;
  toWorld(p: Point): Point;
}

export interface TransformOverlayProps {
  items: readonly { outline: readonly (readonly Point[])[] }[];
  view: OverlayView;
  onCommit: (transform: Affine) => void;
  /** The touch modifier bar's latches; without them Shift and Alt of the pointer event count. */
  touchModifiers?: Partial<Modifiers>;
  onGestureEnd?: () => void;
  onCancel?: () => void;
}

const HANDLE_PX = 9;
const ROTATE_RADIUS_PX = 6;
const ROTATE_OFFSET_PX = 24;

const polyline = (points: readonly Point[]) => points.map((p) => `${p.x},${p.y}`).join(' ');

/** Move, scale and rotate handles over a set of outlines, drawn inside the view's own svg; one drag is one commit. */
export function TransformOverlay({ items, view, onCommit, touchModifiers, onGestureEnd, onCancel }: TransformOverlayProps) {
  const outlines = useMemo(() => items.flatMap((item) => item.outline), [items]);
  const [preview, setPreview] = useState<Affine | null>(null);
  const gesture = useRef<{ start: TransformStart; pointerId: number; last: Affine | null } | null>(null);

  const shown = preview ? outlines.map((line) => line.map((p) => applyAffine(preview, p))) : outlines;
  const box = boundsOf(shown);
  const original = boundsOf(outlines);
  if (!box || !original) return null;
  const screenCorners = corners(box).map((p) => view.toScreen(p));
  const topMiddle = view.toScreen({ x: (box.minX + box.maxX) / 2, y: box.minY });
  const rotateAt = { x: topMiddle.x, y: topMiddle.y - ROTATE_OFFSET_PX };

  const modifiersOf = (event: ReactPointerEvent): Modifiers => ({
    shift: touchModifiers?.shift ?? event.shiftKey,
    alt: touchModifiers?.alt ?? event.altKey,
  });
  const worldPoint = (event: ReactPointerEvent<SVGElement>) => {
    const frame = event.currentTarget.ownerSVGElement?.getBoundingClientRect() ?? { left: 0, top: 0 };
    return view.toWorld({ x: event.clientX - frame.left, y: event.clientY - frame.top });
  };
  const press = (kind: TransformKind, corner?: Corner) => (event: ReactPointerEvent<SVGElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.currentTarget.setPointerCapture(event.pointerId);
    gesture.current = { start: beginTransform(kind, original, worldPoint(event), corner), pointerId: event.pointerId, last: null };
  };
  const move = (event: ReactPointerEvent<SVGElement>) => {
    const current = gesture.current;
    if (!current || event.pointerId !== current.pointerId || !(event.buttons & 1)) return;
    current.last = transformAt(current.start, worldPoint(event), modifiersOf(event));
    setPreview(current.last);
  };
  const release = (event: ReactPointerEvent<SVGElement>) => {
    const current = gesture.current;
    if (!current || event.pointerId !== current.pointerId) return;
    gesture.current = null;
    setPreview(null);
    if (current.last) onCommit(current.last);
    onGestureEnd?.();
  };
  const cancel = () => {
    if (!gesture.current) return;
    gesture.current = null;
    setPreview(null);
    onCancel?.();
  };
  const handlers = { onPointerMove: move, onPointerUp: release, onPointerCancel: cancel };

  return (
    <g className="ss-shape-overlay">
      {shown.map((line, i) => (
        <polyline key={i} className="ss-shape-outline" points={polyline(line.map((p) => view.toScreen(p)))} />
      ))}
      <polygon className="ss-shape-move" points={polyline(screenCorners)} onPointerDown={press('move')} {...handlers} />
      <line className="ss-shape-arm" x1={topMiddle.x} y1={topMiddle.y} x2={rotateAt.x} y2={rotateAt.y} />
      <circle className="ss-shape-rot" cx={rotateAt.x} cy={rotateAt.y} r={ROTATE_RADIUS_PX} onPointerDown={press('rotate')} {...handlers} />
      {screenCorners.map((p, corner) => (
        <rect
          key={corner}
          className="ss-shape-handle"
          x={p.x - HANDLE_PX / 2}
          y={p.y - HANDLE_PX / 2}
          width={HANDLE_PX}
          height={HANDLE_PX}
          onPointerDown={press('scale', corner as Corner)}
          {...handlers}
        />
      ))}
    </g>
  );
}
