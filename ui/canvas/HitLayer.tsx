// Invisible paths over the objects' outlines that take presses for the
// tools. It depends only on the objects, the tool and the scale, so a
// gesture's per-move pictures never rebuild it.
import { type PointerEvent as ReactPointerEvent, memo } from 'react';
import type { ToolName } from '../editor/store/editor-state';
import type { DesignObject } from '../model/project';
import { pathText } from '../view/path-text';

export interface HitLayerProps {
  readonly objects: readonly DesignObject[];
  readonly tool: ToolName;
  /** Stroke width of a hit path in millimetres, before an object's own width. */
  readonly hitWidth: number;
  /** Locked objects take presses too (the armed path knife, a waiting colour pick). */
  readonly lockedToo: boolean;
  readonly crosshair: boolean;
  readonly onObjectDown: (id: string, event: ReactPointerEvent<SVGPathElement>) => void;
}

function ownWidth(params: { mode: string; widthMm?: number; coverWidthMm?: number }): number {
  if (params.mode === 'satin') return params.widthMm ?? 0;
  if (params.mode === 'applique') return params.coverWidthMm ?? 0;
  return 0;
}

export const HitLayer = memo(function HitLayer({ objects, tool, hitWidth, lockedToo, crosshair, onObjectDown }: HitLayerProps) {
  const cursor = { cursor: tool === 'select' ? 'move' : crosshair ? 'crosshair' : 'default' };
  return (
    <g className="ss-hits">
      {objects
        .filter((o) => o.visible && (lockedToo || !o.locked))
        .map((o) => (
          <path
            key={o.id}
            className="ss-hit"
            data-hit={o.id}
            d={pathText(o.path)}
            fill="none"
            stroke="transparent"
            strokeWidth={Math.max(hitWidth, ownWidth(o.params))}
            strokeLinejoin="round"
            strokeLinecap="round"
            pointerEvents={o.path.subpaths.some((s) => s.closed) ? 'all' : 'stroke'}
            style={cursor}
            onPointerDown={(event) => onObjectDown(o.id, event)}
          />
        ))}
    </g>
  );
});
