import type { RedworkRoutePreview } from '../../engine/redwork-jobs';
import type { Point } from '../../model/path';
import { pathText } from '../../view/path-text';
import type { ColourGroup, PictureColours, ViewBox } from './redwork-dialog';

interface RedworkPictureProps {
  readonly frame: ViewBox;
  readonly colours: PictureColours;
  readonly groups: readonly ColourGroup[];
  /** The routes per group, once the preview is there. */
  readonly routes: readonly RedworkRoutePreview[] | null;
  readonly halo: (hex: string) => boolean;
}

const points = (list: readonly Point[]) => list.map((p) => `${p.x},${p.y}`).join(' ');

/** The source lines in their colours with each route's starts, jumps between them and new connectors. */
export function RedworkPicture({ frame, colours, groups, routes, halo }: RedworkPictureProps) {
  return (
    <svg
      className="redwork-picture"
      viewBox={`${frame.x} ${frame.y} ${frame.w} ${frame.h}`}
      preserveAspectRatio="xMidYMid meet"
      style={{ height: 'min(40vh, 340px)', background: colours.background }}
      role="img"
    >
      {groups.map((group) => {
        const d = pathText(group.path);
        return (
          <g key={group.colorId} fill="none" strokeLinecap="round" strokeLinejoin="round">
            {halo(group.hex) && <path d={d} stroke={colours.outline} strokeWidth={0.5} />}
            <path d={d} stroke={group.hex} strokeWidth={0.25} />
          </g>
        );
      })}
      {routes?.map((route, i) => {
        const hex = groups[i]?.hex ?? colours.outline;
        return (
          <g key={groups[i]?.colorId ?? i} className="redwork-route">
            {route.starts.length > 1 && (
              <polyline points={points(route.starts)} fill="none" stroke={colours.jump} strokeWidth={0.15} strokeDasharray="0.6 0.6" />
            )}
            {route.connectors.map((line, k) => (
              <polyline key={k} className="redwork-connector" points={points(line)} fill="none" stroke={colours.connector} strokeWidth={0.45} strokeLinecap="round" />
            ))}
            {route.starts.map((p, k) => (
              <circle key={k} className="redwork-start" cx={p.x} cy={p.y} r={0.6} fill={hex} stroke={colours.outline} strokeWidth={0.15} />
            ))}
          </g>
        );
      })}
    </svg>
  );
}
