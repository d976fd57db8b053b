import { useEffect, useMemo, useRef } from 'react';
import { useStore } from 'zustand';
import { pathText } from '../view/path-text';
import type { Core } from '../engine/core';
import type { ShapeName } from '../engine/operations/files';
import { type MessageKey, translate } from '../messages/i18n';
import { useShellContext } from '../window/shell-context';

export const FLYOUT_SHAPES: readonly ShapeName[] = [
  'rect', 'roundRect', 'ellipse', 'diamond', 'triangle', 'trapezoid', 'polygon', 'pie', 'star',
  'donut', 'moon', 'heart', 'cross', 'arrow', 'drop', 'cloud', 'bubble', 'flower',
];

const ICON_PX = 24;
const SHAPE_PX = 22;
const GAP_PX = 6;
const EDGE_PX = 8;
/** The flyout never starts lower than this far above the window's bottom. */
const ROOM_BELOW_PX = 340;

/** Where the flyout stands beside its button: 6 px right of it, level with its top, kept inside the window. */
export function flyoutPlace(button: { right: number; top: number }, windowHeight: number): { left: number; top: number } {
  return { left: button.right + GAP_PX, top: Math.max(EDGE_PX, Math.min(button.top, windowHeight - ROOM_BELOW_PX)) };
}

/** The shape's outline for a 24 px icon: core's shape in a 22 px box, centred by its bounds (the crescent is lopsided). */
export function shapeIconPath(core: Pick<Core, 'buildShape' | 'pathBoxes'>, shape: ShapeName): string {
  const path = core.buildShape(shape, { x: 0, y: 0, w: SHAPE_PX, h: SHAPE_PX });
  const box = core.pathBoxes([path])[0];
  if (!box) return pathText(path);
  const dx = ICON_PX / 2 - (box.minX + box.maxX) / 2;
  const dy = ICON_PX / 2 - (box.minY + box.maxY) / 2;
  const moved = { subpaths: path.subpaths.map((s) => ({ ...s, anchors: s.anchors.map((a) => ({ ...a, p: { x: a.p.x + dx, y: a.p.y + dy }, hIn: a.hIn && { x: a.hIn.x + dx, y: a.hIn.y + dy }, hOut: a.hOut && { x: a.hOut.x + dx, y: a.hOut.y + dy } })) })) };
  return pathText(moved);
}

/** The shapes the shape tool draws; choosing one takes the tool. */
export function ShapeFlyout({ anchor, onClose }: { anchor: { right: number; top: number }; onClose(): void }) {
  const { core, editor, view } = useShellContext();
  const current = useStore(view, (s) => s.shapeId);
  const menu = useRef<HTMLDivElement>(null);
  const icons = useMemo(() => FLYOUT_SHAPES.map((shape) => [shape, shapeIconPath(core, shape)] as const), [core]);
  const place = flyoutPlace(anchor, window.innerHeight);

  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      const target = event.target as Element | null;
      // A press on a tool button is that button's own: the shapes button toggles the flyout itself.
      if (menu.current?.contains(target) || target?.closest?.('.rail-btn')) return;
      onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      onClose();
    };
    window.addEventListener('pointerdown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [onClose]);

  return (
    <div ref={menu} className="shape-flyout" role="menu" aria-label={translate('tool.shape')} style={{ left: place.left, top: place.top }}>
      {icons.map(([shape, d]) => {
        const title = translate(`shape.${shape}` as MessageKey);
        return (
          <button
            key={shape}
            type="button"
            role="menuitemradio"
            aria-checked={current === shape}
            className={`shape-flyout-item${current === shape ? ' is-current' : ''}`}
            title={title}
            aria-label={title}
            onClick={() => {
              view.getState().setShapeId(shape);
              editor.getState().setTool('shape');
              onClose();
            }}
          >
            <svg viewBox={`0 0 ${ICON_PX} ${ICON_PX}`} width={ICON_PX} height={ICON_PX} aria-hidden="true">
              <path d={d} fill="currentColor" fillRule="evenodd" opacity={0.85} />
            </svg>
          </button>
        );
      })}
    </div>
  );
}
