// One design object drawn as a vector shape in design millimetres. Widths
// given in screen pixels are divided by the view scale, so a line keeps its
// look at every zoom, and never drops below the thinnest visible thread.
import { memo } from 'react';
import type { Core } from '../engine/core';
import type { DesignObject } from '../model/project';
import type { FillParams, SatinParams } from '../model/stitch-params';
import { IthOutline, ithComputable } from './ith/IthOverlay';
import { objectBounds } from '../editor/edits/edit';
import { coveredOutline } from './cover-arcs';
import { pathText } from '../view/path-text';

export const NONE_OUTLINE = '#7d8494';
export const ROW_MARK = 'rgba(12,16,24,0.45)';

export enum Emphasis {
  Plain,
  Selected,
}

export interface ObjectViewProps {
  readonly core: Core;
  readonly object: DesignObject;
  readonly hex: string;
  readonly emphasis: Emphasis;
  /** Pixels per millimetre. */
  readonly px: number;
  readonly stitchView: boolean;
}

export const lineWidth = (px: number) => Math.max(0.3, 1.2 / px);

function satinEnds(object: DesignObject, params: SatinParams, d: string, hex: string) {
  if (params.foam || params.tiltDeg) return null;
  const cap = params.cap ?? 'auto';
  const anchors = object.path.subpaths[0]?.anchors ?? [];
  if (anchors.length < 2 || cap === 'none') return null;
  const ends = [cap !== 'end' ? anchors[0]!.p : null, cap !== 'start' ? anchors[anchors.length - 1]!.p : null];
  const r = Math.max(0.1, params.widthMm) / 2;
  return ends.map((p, i) => (p ? <circle key={`${d}-${i}`} className="ov-cap" cx={p.x} cy={p.y} r={r} fill={hex} /> : null));
}

function Body({ core, object, hex, px, emphasis }: ObjectViewProps) {
  const d = pathText(object.path);
  const w = lineWidth(px);
  const params = object.params;
  switch (params.mode) {
    case 'fill':
      return <path d={d} fill={hex} fillRule="evenodd" />;
    case 'running':
      return <path d={d} fill="none" stroke={hex} strokeWidth={w} strokeLinejoin="round" strokeLinecap="round" />;
    case 'satin': {
      const outline = core.satinOutlinePathText(object.path, params);
      if (outline) return <path d={outline} fill={hex} fillRule="evenodd" />;
      if (object.path.subpaths.every((s) => s.closed)) return <path d={d} fill={hex} fillRule="evenodd" />;
      return (
        <>
          <path
            d={d}
            fill="none"
            stroke={hex}
            strokeWidth={Math.max(0.1, params.widthMm)}
            strokeLinejoin="round"
            strokeLinecap={params.foam ? 'round' : 'butt'}
          />
          {satinEnds(object, params, d, hex)}
        </>
      );
    }
    case 'applique': {
      const dash = `${3 / px} ${2.2 / px}`;
      if (params.coverStitch === 'none') {
        return <path d={d} fill={params.fabricHex} fillRule="evenodd" stroke={hex} strokeWidth={w} strokeDasharray={dash} />;
      }
      const cover = params.coverStitch === 'running' ? w : Math.max(0.1, params.coverWidthMm);
      if (!params.coverGaps?.length) return <path d={d} fill={params.fabricHex} fillRule="evenodd" stroke={hex} strokeWidth={cover} />;
      return (
        <>
          <path d={d} fill={params.fabricHex} fillRule="evenodd" />
          <path d={pathText(coveredOutline(object.path, params.coverGaps))} fill="none" stroke={hex} strokeWidth={cover} />
        </>
      );
    }
    case 'quilt':
      return <path d={d} fill={hex} fillOpacity={0.08} fillRule="evenodd" stroke={hex} strokeWidth={w} />;
    case 'manual':
      return (
        <>
          <path d={d} fill="none" stroke={hex} strokeWidth={w} />
          {object.path.subpaths.flatMap((s, i) =>
            s.anchors.map((a, j) => <circle key={`${i}:${j}`} cx={a.p.x} cy={a.p.y} r={1.6 / px} fill={hex} />),
          )}
        </>
      );
    case 'ith':
      // Selected, it fades under the construction the in-the-hoop overlay draws.
      if (!ithComputable(core, params)) return <path d={d} fill="none" stroke={hex} strokeWidth={1.5 / px} />;
      return <IthOutline core={core} object={object} params={params} hex={hex} px={px} opacity={emphasis === Emphasis.Selected ? 0.35 : 1} />;
    default:
      return <path d={d} fill="none" stroke={NONE_OUTLINE} strokeWidth={w} strokeDasharray={`${3 / px} ${2.2 / px}`} />;
  }
}

export const ObjectView = memo(function ObjectView(props: ObjectViewProps) {
  const { object, px, emphasis, stitchView } = props;
  const showBody = !stitchView || object.params.mode === 'none';
  return (
    <g data-object-id={object.id} opacity={object.locked ? 0.75 : 1}>
      {showBody && <Body {...props} />}
      {emphasis === Emphasis.Selected && (
        <path className="ov-selected" d={pathText(object.path)} fill="none" stroke="var(--accent)" strokeWidth={1.4 / px} />
      )}
      {emphasis === Emphasis.Selected && object.params.mode === 'fill' && object.params.pattern !== 'contour' && (
        <RowMarks core={props.core} object={object} params={object.params} px={px} />
      )}
    </g>
  );
});

/** Four short lines through the middle at the rows' angle (and across, for crosshatch): which way the rows run. */
function RowMarks({ core, object, params, px }: { core: Core; object: DesignObject; params: FillParams; px: number }) {
  const box = objectBounds({ core }, [object]);
  if (!box) return null;
  const c = Math.min(40, Math.max(3, 0.6 * Math.min(box.maxX - box.minX, box.maxY - box.minY)));
  const gap = Math.min(8, Math.max(1, c / 4));
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  const angles = params.pattern === 'crosshatch' ? [params.angleDeg, params.angleDeg + 90] : [params.angleDeg];
  const lines = angles.flatMap((deg) => {
    // The rows' angle turns counter-clockwise on screen, where y points down.
    const a = (deg * Math.PI) / 180;
    const along = { x: Math.cos(a), y: -Math.sin(a) };
    const across = { x: Math.sin(a), y: Math.cos(a) };
    return [-1.5, -0.5, 0.5, 1.5].map((k) => {
      const mx = cx + across.x * k * gap;
      const my = cy + across.y * k * gap;
      return `M${mx - (along.x * c) / 2} ${my - (along.y * c) / 2}L${mx + (along.x * c) / 2} ${my + (along.y * c) / 2}`;
    });
  });
  return <path className="ov-row-marks" d={lines.join('')} fill="none" stroke={ROW_MARK} strokeWidth={1.1 / px} pointerEvents="none" />;
}
